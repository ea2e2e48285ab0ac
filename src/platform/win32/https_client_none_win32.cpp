// The Windows build has no web access yet: every connection fails with a
// line in the error log, as one to an unreachable site does.
#include "lumo_version.h"
#include "platform/error_log.h"
#include "platform/https_client.h"

namespace lumo {

struct HttpsClient::Impl {
  HttpsOptions options;
};

const char* HttpsUserAgent() { return "Lumo/" LUMO_VERSION " (" LUMO_HOMEPAGE_URL ")"; }

HttpsClient::HttpsClient(HttpsOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

HttpsClient::~HttpsClient() = default;

bool HttpsClient::Connect(const std::string& baseUrl) {
  LogError(impl_->options.errorLogPath, "%s: no web access in this Windows build\n", baseUrl.c_str());
  return false;
}

bool HttpsClient::Get(const std::string& url, bool allowCookies, HttpsResponse* response) {
  response->status = 0;
  return false;
}

void HttpsClient::Close() {}

}  // namespace lumo
