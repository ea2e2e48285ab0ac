// The HTTPS client on libcurl. One easy handle per connection, so the
// connection stays open between requests to the same site.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <mutex>

#include "lumo_version.h"
#include "platform/error_log.h"
#include "platform/https_client.h"
#include "platform/input_file.h"
#include "platform/shared_library.h"

namespace lumo {

namespace {

// Services ask clients to say who they are and where to find them.
constexpr const char* kUserAgent = "Lumo/" LUMO_VERSION " (" LUMO_HOMEPAGE_URL ")";
// Redirects followed within one request; a further one makes the request fail.
constexpr long kMaxRedirects = 5;

// libcurl's functions, from the library opened (and initialised) when the
// first request is made: the program starts without it and the libraries
// it pulls in.
struct Curl {
  SharedLibrary library{"libcurl.so.4"};
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_version_info) version_info = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_free) free = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  // Variadic, so the compiler converts no argument: each call must pass exactly the type its
  // option expects, such as 1L for a long or a cast to curl_off_t.
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  bool ok = false;

  Curl() {
    // The chain stops at the first function that cannot be loaded, so global_init runs only when
    // all the pointers above are set.
    ok = library.Load("curl_global_init", &global_init) &&
         library.Load("curl_version_info", &version_info) && library.Load("curl_url", &url) &&
         library.Load("curl_url_set", &url_set) && library.Load("curl_url_get", &url_get) &&
         library.Load("curl_url_cleanup", &url_cleanup) && library.Load("curl_free", &free) &&
         library.Load("curl_easy_init", &easy_init) &&
         library.Load("curl_easy_cleanup", &easy_cleanup) &&
         library.Load("curl_easy_setopt", &easy_setopt) &&
         library.Load("curl_easy_getinfo", &easy_getinfo) &&
         library.Load("curl_easy_perform", &easy_perform) &&
         global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }
};

// Opened once, by whichever thread first asks; never changed afterwards.
const Curl* Lib() {
  // A function-local static is initialised once even when threads race here. A failed load is
  // remembered too: later calls return nullptr without trying again.
  static const Curl curl;
  return curl.ok ? &curl : nullptr;
}

// unique_ptr calls these deleters only for a non-null handle, and such a handle can only come from
// a loaded library, so Lib() needs no null check in them.
struct UrlDeleter {
  void operator()(CURLU* url) const { Lib()->url_cleanup(url); }
};
struct EasyDeleter {
  void operator()(CURL* easy) const { Lib()->easy_cleanup(easy); }
};

// One part of a split URL; empty when the URL has none.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (Lib()->url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
  std::string value(text);
  // The text was allocated by libcurl and must go back through its own free function, after the
  // copy is made.
  Lib()->free(text);
  return value;
}

// A file that cannot be read counts as empty, so it simply adds no certificates.
std::string ReadWhole(const std::string& path) {
  std::string bytes;
  return ReadFileBytes(path, &bytes) ? bytes : std::string();
}

// The system's certificate bundle followed by `extraFile`, so that the
// extra file adds to the store instead of replacing it.
std::string TrustedCertificates(const std::string& extraFile) {
  std::string pem;
  const curl_version_info_data* info = Lib()->version_info(CURLVERSION_NOW);
  // cainfo is null when libcurl was built without a default bundle path.
  if (info && info->cainfo) pem = ReadWhole(info->cainfo);
  // Without this line break, a bundle lacking a final newline would run its last END line into the
  // first BEGIN line of the extra file.
  if (!pem.empty() && pem.back() != '\n') pem += '\n';
  return pem + ReadWhole(extraFile);
}

}  // namespace

const char* HttpsUserAgent() { return kUserAgent; }

struct HttpsClient::Impl {
  HttpsOptions options;
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::string origin;        // "https://host:port" of the connection
  std::string certificates;  // kept alive while the handle may use it
  // Whether the cookie engine has been turned on for this handle. It stays true when cookies are
  // later refused, as the engine then still holds a store that has to be emptied.
  bool cookiesOn = false;

  // Per request.
  std::string* body = nullptr;
  int* retryAfter = nullptr;
  // Set by OnBody, so that Get can tell its own refusal from other write errors.
  bool tooLarge = false;

  // A fixed line, or one with the failing call's code.
  void Log(const char* line) { LogError(options.errorLogPath, "%s", line); }
  // For example, a timed-out request, code 28, is logged as "HttpSendRequest Error=28".
  void Log(const char* name, int code) {
    LogError(options.errorLogPath, "%s Error=%d\n", name, code);
  }

  // Called by libcurl for each piece of the body, during easy_perform only. The limit itself is
  // allowed: with maxBodyBytes 100 and 90 bytes held, a piece of 10 is kept and a piece of 11 ends
  // the transfer, because returning less than was offered is an error to libcurl.
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    size_t bytes = size * count;
    if (impl->body->size() + bytes > impl->options.maxBodyBytes) {
      impl->tooLarge = true;
      return 0;  // stops the transfer
    }
    impl->body->append(data, bytes);
    return bytes;
  }

  // Headers: only Retry-After is read.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    const size_t bytes = size * count;
    static constexpr char kName[] = "retry-after:";
    const size_t n = sizeof kName - 1;
    if (impl->retryAfter == nullptr || bytes <= n) return bytes;
    for (size_t i = 0; i < n; ++i) {
      char c = data[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kName[i]) return bytes;
    }
    std::string value(data + n, bytes - n);
    char* end = nullptr;
    long seconds = std::strtol(value.c_str(), &end, 10);
    if (end != value.c_str() && seconds >= 0) {
      *impl->retryAfter = static_cast<int>(std::min<long>(seconds, 86400));
    }
    return bytes;
  }

  // libcurl calls this regularly during a transfer, also while no data moves; a nonzero result
  // aborts it. That is how a cancel flag set by another thread ends a blocking Get.
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* impl = static_cast<Impl*>(self);
    return impl->options.cancel && impl->options.cancel->load() ? 1 : 0;
  }

  // Splits `url`; logs and reports false when it cannot be split.
  bool Split(const std::string& url, std::unique_ptr<CURLU, UrlDeleter>* parts) {
    parts->reset(Lib()->url());
    // A handle that could not be allocated is given an error code too, so both failures take the
    // branch below.
    CURLUcode code = parts->get() ? Lib()->url_set(parts->get(), CURLUPART_URL, url.c_str(), 0)
                                  : CURLUE_OUT_OF_MEMORY;
    if (code != CURLUE_OK) {
      std::printf("Error[%d]\n", static_cast<int>(code));
      Log("Https_UrlCrack\n");
      return false;
    }
    return true;
  }

  void Configure() {
    CURL* h = easy.get();
    Lib()->easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    Lib()->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    Lib()->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    Lib()->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    Lib()->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    Lib()->easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    Lib()->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    Lib()->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    Lib()->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    Lib()->easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    Lib()->easy_setopt(h, CURLOPT_WRITEDATA, this);
    Lib()->easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    Lib()->easy_setopt(h, CURLOPT_HEADERDATA, this);
    Lib()->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    Lib()->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
    Lib()->easy_setopt(h, CURLOPT_XFERINFODATA, this);
    if (!options.caFile.empty()) {
      certificates = TrustedCertificates(options.caFile);
      curl_blob blob{certificates.data(), certificates.size(), CURL_BLOB_NOCOPY};
      Lib()->easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
  }

  // Turns the handle's cookie engine on for a request that allows cookies;
  // a request that does not forgets those kept so far.
  void SetCookies(bool allowCookies) {
    CURL* h = easy.get();
    if (allowCookies && !cookiesOn) {
      Lib()->easy_setopt(h, CURLOPT_COOKIEFILE, "");
      cookiesOn = true;
    } else if (!allowCookies && cookiesOn) {
      Lib()->easy_setopt(h, CURLOPT_COOKIELIST, "ALL");
    }
  }

  // The time-outs, both capped by the time left before the deadline; false
  // (logged) when the deadline has passed.
  bool SetTimeouts() {
    long connectMs = options.connectTimeoutMs, totalMs = options.totalTimeoutMs;
    if (options.deadline != std::chrono::steady_clock::time_point::max()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      options.deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) {
        Log("HttpSendRequest", static_cast<int>(CURLE_OPERATION_TIMEDOUT));
        return false;
      }
      connectMs = std::min<long>(connectMs, static_cast<long>(left));
      totalMs = std::min<long>(totalMs, static_cast<long>(left));
    }
    Lib()->easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    Lib()->easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, totalMs);
    return true;
  }

  // Runs the request set up on the handle into `response`: its status
  // whatever happened, its body only when it came whole; a failure is
  // logged by where it happened.
  bool Perform(HttpsResponse* response) {
    CURL* h = easy.get();
    body = &response->body;
    retryAfter = &response->retryAfterSeconds;
    tooLarge = false;
    CURLcode code = Lib()->easy_perform(h);
    body = nullptr;
    retryAfter = nullptr;
    long status = 0;
    Lib()->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response->status = static_cast<int>(status);
    if (code == CURLE_OK) return true;
    if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      Log("pDownloadData 2\n");  // the body may not grow that far
    } else if (status == 0) {
      Log("HttpSendRequest", static_cast<int>(code));
    } else {
      Log("InternetReadFile\n");
    }
    response->body.clear();
    return false;
  }
};

HttpsClient::HttpsClient(HttpsOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

// Close ends the handle while `certificates` still exists; left to Impl's members, the string,
// declared later, would be destroyed first.
HttpsClient::~HttpsClient() { Close(); }

bool HttpsClient::Connect(const std::string& baseUrl) {
  Close();
  // Must come before Split, which calls through Lib() unchecked.
  if (Lib() == nullptr) {
    impl_->Log("InternetOpen\n");
    return false;
  }
  std::unique_ptr<CURLU, UrlDeleter> parts;
  if (!impl_->Split(baseUrl, &parts)) return false;
  impl_->easy.reset(Lib()->easy_init());
  if (!impl_->easy) {
    impl_->Log("InternetOpen\n");
    return false;
  }
  std::string scheme = UrlPart(parts.get(), CURLUPART_SCHEME);
  std::string host = UrlPart(parts.get(), CURLUPART_HOST);
  // The flag yields 443 when the URL names no port, so the origin has a port either way.
  std::string port = UrlPart(parts.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (scheme != "https" || host.empty()) {
    impl_->Log("InternetConnect\n");
    return false;
  }
  impl_->origin = "https://" + host + ":" + port;
  impl_->Configure();
  return true;
}

bool HttpsClient::Get(const std::string& url, bool allowCookies, HttpsResponse* response) {
  *response = HttpsResponse();
  if (Lib() == nullptr) {
    impl_->Log("HttpOpenRequest 1\n");
    return false;
  }
  std::unique_ptr<CURLU, UrlDeleter> parts;
  if (!impl_->Split(url, &parts)) return false;
  if (!impl_->easy || impl_->origin.empty()) {
    impl_->Log("HttpOpenRequest 1\n");
    return false;
  }
  std::string object = UrlPart(parts.get(), CURLUPART_PATH);
  std::string query = UrlPart(parts.get(), CURLUPART_QUERY);
  if (!query.empty()) object += "?" + query;

  std::string full = impl_->origin + object;
  Lib()->easy_setopt(impl_->easy.get(), CURLOPT_URL, full.c_str());
  impl_->SetCookies(allowCookies);
  return impl_->SetTimeouts() && impl_->Perform(response);
}

// Options are kept, so Connect can be called again. Clearing the origin makes Get fail until then.
void HttpsClient::Close() {
  impl_->easy.reset();
  impl_->origin.clear();
  impl_->cookiesOn = false;
}

}  // namespace lumo
