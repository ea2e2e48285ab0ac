#pragma once
// A small HTTPS client for the lyric search: one connection to one site,
// plain GET requests on it, each response body handed back whole. Every
// failure writes one bare line to the error log.
//
// Used by one thread at a time (the lyric search worker); an instance is
// not shared. Calls block until the request is done, failed, timed out or
// cancelled.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace lumo {

struct HttpsOptions {
  // A certificate file (PEM) trusted besides the system's store; empty:
  // the system's store only.
  std::string caFile;
  // Where failures are logged; empty: nowhere.
  std::string errorLogPath;
  // A request gives up when no connection (TCP and TLS) is made within
  // connectTimeoutMs, and when it is not done within totalTimeoutMs.
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;
  // No request runs past this moment: each gets what is left of the time
  // up to it (at most the two time-outs above), and none starts after it.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  // A body longer than this is refused.
  size_t maxBodyBytes = 8 * 1024 * 1024;
  // When set and true, a request under way stops as soon as it can.
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpsResponse {
  int status = 0;    // the HTTP status; 0 when no response arrived
  std::string body;  // exactly the body's bytes
  // The Retry-After header's seconds (its number form); -1 without one.
  int retryAfterSeconds = -1;
};

// What every request says it comes from: the program, its version and its
// home page.
const char* HttpsUserAgent();

class HttpsClient {
 public:
  explicit HttpsClient(HttpsOptions options);
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // Opens the connection to the host of `baseUrl` ("https://host" with an
  // optional ":port"; 443 when it names none). True when the handle is
  // ready; the network is first used by the first Get.
  bool Connect(const std::string& baseUrl);

  // Requests the path and query of `url` from the connected host (the
  // host named in `url` is not used). Certificate and host name are
  // checked. True when a response arrived and its body was read to its
  // end, whatever its status; `response` then holds status and body. On
  // false, `response->status` tells whether a response had begun.
  bool Get(const std::string& url, bool allowCookies, HttpsResponse* response);

  // Closes the connection; harmless when none is open.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumo
