#include "lyric_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace lumo::test {

namespace {

// Requests to the stand-in sites never go through a proxy.
struct NoProxy {
  // The static object below runs this before main, so child processes inherit the cleaned
  // environment too.
  NoProxy() {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      unsetenv(name);
    }
    setenv("no_proxy", "*", 1);
  }
} noProxy;

}  // namespace

const TestAuthorities& Authorities() {
  // Declared before the certificates because the script writes into it; being static, it also
  // outlives every server that uses the paths.
  static TempDir dir;
  static TestAuthorities made = [] {
    CommandResult r = Run({SourceDir() + "/tests/search/make_test_ca.sh", dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    return TestAuthorities{dir / "ca.crt", dir / "server.crt", dir / "server.key",
                           dir / "other-server.crt", dir / "other-server.key"};
  }();
  return made;
}

LyricServer::LyricServer(const std::vector<Route>& routes, ServerKind kind) {
  std::ostringstream table;
  // Each body gets a file of its own, so it may hold tabs, line breaks or any bytes. The table has
  // one line per route, such as 200, /search?q=Moon and the path of body0, parted by tabs.
  for (size_t i = 0; i < routes.size(); ++i) {
    std::string body = dir_ / ("body" + std::to_string(i));
    WriteFile(body, routes[i].body);
    table << routes[i].status << '\t' << routes[i].target << '\t' << body << '\n';
  }
  WriteFile(dir_ / "routes", table.str());
  const TestAuthorities& ca = Authorities();
  bool other = kind == ServerKind::kUntrusted;
  std::vector<std::string> argv{"/usr/bin/python3",
                                SourceDir() + "/tests/search/lyric_server.py",
                                other ? ca.otherServerCert : ca.serverCert,
                                other ? ca.otherServerKey : ca.serverKey,
                                dir_ / "routes",
                                dir_ / "port",
                                dir_ / "requests.log"};
  if (kind == ServerKind::kSilent) argv.push_back("--silent");
  process_ = std::make_unique<BackgroundProcess>(argv);
  // The port is known only once the process has written it, so the constructor polls for up to 30
  // seconds. On failure the base stays empty and the check below reports it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!FileExists(dir_ / "port") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (FileExists(dir_ / "port")) base_ = "https://127.0.0.1:" + ReadFile(dir_ / "port");
  EXPECT_FALSE(base_.empty()) << "the stand-in lyrics site did not start";
}

namespace {
std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  // No log yet means no request yet, which tests must be able to ask about.
  if (!FileExists(path)) return lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
}  // namespace

std::vector<std::string> LyricServer::Requests() const { return LinesOf(dir_ / "requests.log"); }
std::vector<std::string> LyricServer::Agents() const {
  return LinesOf(dir_ / "requests.log.agents");
}

void LyricServer::OpenGate() const { WriteFile(dir_ / "requests.log.gate", ""); }

LyricHome::LyricHome(const std::string& siteA, const std::string& siteB,
                     const std::string& lrclib) {
  // With a service, this value also carries a line break and the LrclibBase entry, so that key
  // appears in the file only when it is needed.
  std::string sources = lrclib.empty() ? "siteA,siteB"
                                       : "lrclib,siteA,siteB\r\nLrclibBase=" + lrclib;
  WriteFile(dir_ / "Lumo.ini", "[Main]\r\nLyricSources=" + sources + "\r\nLyricSiteA=" + siteA +
                                   "\r\nLyricSiteB=" + siteB + "\r\nLyricCaFile=" +
                                   Authorities().caFile + "\r\n");
}

CommandResult LyricHome::FindLyrics(const std::string& song,
                                    const std::vector<std::string>& extra) {
  std::vector<std::string> argv{ToolPath(), "find-lyrics", song, "--settings-dir", path()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return Run(argv);
}

// {BASE} stays in the text as a mark, because the page is built before the server has a port.
std::string SiteAHit(const std::string& id, const std::string& title, const std::string& artist) {
  return "<li><a href=\"{BASE}/song/" + id + "\">" + title + "</a> by <a href=\"{BASE}/singer/" +
         id + "-s\">" + artist + "</a></li>\n";
}

// Site B's links are relative to the root and put a further segment after the id, so the id has to
// be cut out of the middle of the path.
std::string SiteBHit(const std::string& id, const std::string& title, const std::string& artist) {
  return "<tr><td><a href=\"/lyrics/" + id + "/slug\">" + title +
         "</a></td><td><a href=\"/artist/" + id + "/who\">" + artist + "</a></td></tr>\n";
}

}  // namespace lumo::test
