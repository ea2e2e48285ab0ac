#pragma once
// Stand-in lyrics sites for the tests: lyric_server.py over HTTPS on
// 127.0.0.1 with a certificate of a throw-away authority made at test time.
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace lumo::test {

// The throw-away authorities of this test process (made once, with
// openssl): the one the tests trust and one they do not.
struct TestAuthorities {
  std::string caFile;  // trusted through LyricCaFile
  std::string serverCert, serverKey;
  std::string otherServerCert, otherServerKey;  // signed by the untrusted one
};
const TestAuthorities& Authorities();

struct Route {
  int status;
  std::string target;  // request target as sent: path and query, percent-encoded
  std::string body;    // "{BASE}" becomes the server's base address
};

enum class ServerKind { kTrusted, kUntrusted, kSilent };

class LyricServer {
 public:
  explicit LyricServer(const std::vector<Route>& routes, ServerKind kind = ServerKind::kTrusted);
  // "https://127.0.0.1:PORT"; empty when the server did not start.
  const std::string& base() const { return base_; }
  // The request targets received so far, in order (a silent server lists
  // "(connection held)" for each connection it holds).
  std::vector<std::string> Requests() const;
  // The User-Agent of each request, in the same order.
  std::vector<std::string> Agents() const;

 private:
  TempDir dir_;
  std::string base_;
  std::unique_ptr<BackgroundProcess> process_;
};

// A settings folder with Lumo.ini naming the sites (and the trusted
// authority), for lumo-tool find-lyrics --settings-dir and the library.
class LyricHome {
 public:
  // Without `lrclib` the lyrics service is left out of the sources (the
  // tests never reach the public one).
  LyricHome(const std::string& siteA, const std::string& siteB, const std::string& lrclib = "");
  const std::string& path() const { return dir_.path(); }
  std::string LyricsDir() const { return dir_ / "Lyrics"; }
  std::string ErrorLog() const { return dir_ / "Error.log"; }
  // Runs lumo-tool find-lyrics SONG with this folder and `extra` arguments.
  CommandResult FindLyrics(const std::string& song, const std::vector<std::string>& extra = {});

 private:
  TempDir dir_;
};

// A site A search page: a song link whose text is `title` and a later
// artist link, as the site writes them.
std::string SiteAHit(const std::string& id, const std::string& title, const std::string& artist);
// The same for site B.
std::string SiteBHit(const std::string& id, const std::string& title, const std::string& artist);

}  // namespace lumo::test
