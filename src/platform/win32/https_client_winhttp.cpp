// The HTTPS client on Windows: WinHTTP, with the system's proxy setting
// and certificate store. A CA file (HttpsOptions::caFile) is trusted
// besides the store: WinHTTP is told to let an unknown authority pass, and
// the server's chain is checked here (before the first request that names
// a target, through a "HEAD /" probe, and again on every answer), accepted
// only when the system trusts it whole or its root is one of the file's
// certificates (names and dates are still checked by WinHTTP).
// clang-format off
#include <windows.h>
// After windows.h.
#include <wincrypt.h>
#include <winhttp.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <memory>

#include "lumo_version.h"
#include "platform/error_log.h"
#include "platform/https_client.h"
#include "platform/input_file.h"
#include "platform/win32/wide_text.h"

namespace lumo {

namespace {

constexpr const char* kUserAgent = "Lumo/" LUMO_VERSION " (" LUMO_HOMEPAGE_URL ")";

struct InternetCloser {
  void operator()(HINTERNET h) const {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
};
using Internet = std::unique_ptr<void, InternetCloser>;

struct StoreCloser {
  void operator()(HCERTSTORE s) const {
    if (s != nullptr) CertCloseStore(s, 0);
  }
};
using Store = std::unique_ptr<void, StoreCloser>;

// The certificates of a PEM file in a memory store; null when it has none.
Store LoadCertificates(const std::string& path) {
  std::string pem;
  if (!ReadFileBytes(path, &pem, 1 << 20)) return nullptr;
  Store store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  int added = 0;
  const std::string begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
  for (size_t at = pem.find(begin); store && at != std::string::npos;
       at = pem.find(begin, at + 1)) {
    size_t stop = pem.find(end, at);
    if (stop == std::string::npos) break;
    std::string block = pem.substr(at, stop + end.size() - at);
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
      continue;
    }
    std::string der(size, '\0');
    CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                         reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
    if (CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING,
                                         reinterpret_cast<const BYTE*>(der.data()), size,
                                         CERT_STORE_ADD_ALWAYS, nullptr)) {
      ++added;
    }
  }
  return added > 0 ? std::move(store) : nullptr;
}

// True when the server's certificate chains up to a root the system
// trusts, or to one of `extra`'s certificates.
bool ChainTrusted(PCCERT_CONTEXT server, HCERTSTORE extra) {
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(nullptr, server, nullptr, extra, &para, 0, nullptr, &chain)) {
    return false;
  }
  bool trusted = chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR;
  if (!trusted && chain->cChain > 0) {
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    const DWORD allowed = CERT_TRUST_IS_UNTRUSTED_ROOT;
    // Complete up to a self-signed root that is the file's own.
    if (simple->cElement > 1 && (chain->TrustStatus.dwErrorStatus & ~allowed) == 0) {
      PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
      PCCERT_CONTEXT found = CertFindCertificateInStore(extra, X509_ASN_ENCODING, 0,
                                                        CERT_FIND_EXISTING, root, nullptr);
      trusted = found != nullptr;
      if (found) CertFreeCertificateContext(found);
    }
  }
  CertFreeCertificateChain(chain);
  return trusted;
}

}  // namespace

const char* HttpsUserAgent() { return kUserAgent; }

struct HttpsClient::Impl {
  HttpsOptions options;
  Internet session, connection;
  Store extraRoots;  // the CA file's certificates

  void Log(const char* line) { LogError(options.errorLogPath, "%s", line); }
  void Log(const char* name, DWORD code) {
    LogError(options.errorLogPath, "%s Error=%lu\n", name, static_cast<unsigned long>(code));
  }

  // The parts of `url`; logs and reports false when it cannot be split.
  bool Split(const std::wstring& url, URL_COMPONENTS* parts) {
    *parts = URL_COMPONENTS{};
    parts->dwStructSize = sizeof *parts;
    parts->dwSchemeLength = parts->dwHostNameLength = parts->dwUrlPathLength =
        parts->dwExtraInfoLength = static_cast<DWORD>(-1);
    if (WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, parts)) return true;
    std::printf("Error[%lu]\n", static_cast<unsigned long>(GetLastError()));
    Log("Https_UrlCrack\n");
    return false;
  }

  // With a CA file: the certificate of the server a request reached is
  // checked by hand (WinHTTP was told to let an unknown authority pass).
  bool ServerTrusted(HINTERNET request) const {
    PCCERT_CONTEXT server = nullptr;
    DWORD size = sizeof server;
    bool ok = WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) &&
              server != nullptr && ChainTrusted(server, extraRoots.get());
    if (server != nullptr) CertFreeCertificateContext(server);
    return ok;
  }

  // A request on the connection, WinHTTP checking names and dates, and the
  // authority too unless a CA file is given.
  Internet Open(const wchar_t* verb, const std::wstring& object) const {
    Internet request(WinHttpOpenRequest(connection.get(), verb, object.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        WINHTTP_FLAG_SECURE | WINHTTP_FLAG_ESCAPE_DISABLE));
    if (request && extraRoots) {
      DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    return request;
  }

  // With a CA file, the server is first asked for nothing ("HEAD /", which
  // names no request target of ours) to learn its certificate; the real
  // request goes only to a server whose chain holds.
  bool ServerVouchedFor(DWORD timeoutMs) {
    if (!extraRoots || vouched) return true;
    Internet probe = Open(L"HEAD", L"/");
    if (!probe) return false;
    WinHttpSetTimeouts(probe.get(), timeoutMs, timeoutMs, timeoutMs, timeoutMs);
    if (!WinHttpSendRequest(probe.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                            0, 0, 0)) {
      return false;
    }
    vouched = ServerTrusted(probe.get());
    return vouched;
  }
  bool vouched = false;  // the connection's server passed the check

  // The request's time-outs: the options', capped by the time left before
  // the deadline; false (logged) when none is left.
  bool TimeOuts(long* connectMs, long* totalMs) {
    *connectMs = options.connectTimeoutMs;
    *totalMs = options.totalTimeoutMs;
    if (options.deadline == std::chrono::steady_clock::time_point::max()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    options.deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      Log("HttpSendRequest", ERROR_WINHTTP_TIMEOUT);
      return false;
    }
    *connectMs = std::min<long>(*connectMs, static_cast<long>(left));
    *totalMs = std::min<long>(*totalMs, static_cast<long>(left));
    return true;
  }

  // Reads the body to its end; false (logged, the body emptied) when the
  // read fails, is cancelled or the body grows too large.
  bool ReadBody(HINTERNET request, HttpsResponse* response) {
    char buffer[16384];
    for (;;) {
      DWORD got = 0;
      const bool cancelled = options.cancel && options.cancel->load();
      if (cancelled || !WinHttpReadData(request, buffer, sizeof buffer, &got)) {
        Log("InternetReadFile\n");
        response->body.clear();
        return false;
      }
      if (got == 0) return true;
      if (response->body.size() + got > options.maxBodyBytes) {
        Log("pDownloadData 2\n");  // the body may not grow that far
        response->body.clear();
        return false;
      }
      response->body.append(buffer, got);
    }
  }
};

HttpsClient::HttpsClient(HttpsOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

HttpsClient::~HttpsClient() { Close(); }

bool HttpsClient::Connect(const std::string& baseUrl) {
  Close();
  std::wstring url = WideOf(baseUrl);
  URL_COMPONENTS parts;
  if (!impl_->Split(url, &parts)) return false;
  impl_->session.reset(WinHttpOpen(WideOf(kUserAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!impl_->session) {
    impl_->Log("InternetOpen\n");
    return false;
  }
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  if (parts.nScheme != INTERNET_SCHEME_HTTPS || host.empty()) {
    impl_->Log("InternetConnect\n");
    return false;
  }
  impl_->connection.reset(WinHttpConnect(impl_->session.get(), host.c_str(), parts.nPort, 0));
  if (!impl_->connection) {
    impl_->Log("InternetConnect\n");
    return false;
  }
  if (!impl_->options.caFile.empty()) impl_->extraRoots = LoadCertificates(impl_->options.caFile);
  return true;
}

bool HttpsClient::Get(const std::string& url, bool allowCookies, HttpsResponse* response) {
  *response = HttpsResponse();
  Impl& d = *impl_;
  std::wstring wide = WideOf(url);
  URL_COMPONENTS parts;
  if (!d.Split(wide, &parts)) return false;
  if (!d.connection) {
    d.Log("HttpOpenRequest 1\n");
    return false;
  }
  std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                        std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (object.empty()) object = L"/";
  long connectMs = 0, totalMs = 0;
  if (!d.TimeOuts(&connectMs, &totalMs)) return false;
  if (!d.ServerVouchedFor(static_cast<DWORD>(connectMs))) {
    d.Log("HttpSendRequest", ERROR_WINHTTP_SECURE_INVALID_CA);
    return false;
  }
  // The target is sent as given (already escaped).
  Internet request = d.Open(L"GET", object);
  if (!request) {
    d.Log("HttpOpenRequest 1\n");
    return false;
  }
  HINTERNET raw = request.get();
  WinHttpSetTimeouts(raw, connectMs, connectMs, totalMs, totalMs);
  if (!allowCookies) {
    DWORD off = WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(raw, WINHTTP_OPTION_DISABLE_FEATURE, &off, sizeof off);
  }
  if (!WinHttpSendRequest(raw, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                          0) ||
      !WinHttpReceiveResponse(raw, nullptr)) {
    d.Log("HttpSendRequest", GetLastError());
    return false;
  }
  // A new connection may have reached another server: its answer counts
  // only when that one holds too.
  if (d.extraRoots && !d.ServerTrusted(raw)) {
    d.Log("HttpSendRequest", ERROR_WINHTTP_SECURE_INVALID_CA);
    return false;
  }
  DWORD status = 0, size = sizeof status;
  WinHttpQueryHeaders(raw, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  response->status = static_cast<int>(status);
  return d.ReadBody(raw, response);
}

void HttpsClient::Close() {
  impl_->connection.reset();
  impl_->session.reset();
  impl_->extraRoots.reset();
  impl_->vouched = false;
}

}  // namespace lumo
