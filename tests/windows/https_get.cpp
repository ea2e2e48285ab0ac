// Fetches one address with the player's HTTPS client, for the HTTPS tests
// under wine (the stand-in server runs on the Linux side):
//   https_get BASE URL CA-FILE LOG   ("" for no CA file)
// prints "STATUS BODY-BYTES" and the body; exit 0 when the body was read,
// 1 when the request failed (LOG then holds the client's line).
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/https_client.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  _setmode(_fileno(stdout), _O_BINARY);
  lumo::HttpsOptions options;
  options.caFile = argv[3];
  options.errorLogPath = argv[4];
  options.connectTimeoutMs = 5000;
  options.totalTimeoutMs = 10000;
  lumo::HttpsClient client(options);
  if (!client.Connect(argv[1])) return 1;
  lumo::HttpsResponse response;
  bool ok = client.Get(argv[2], false, &response);
  std::printf("%d %zu\n", response.status, response.body.size());
  std::fwrite(response.body.data(), 1, response.body.size(), stdout);
  return ok ? 0 : 1;
}
