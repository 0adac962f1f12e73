// The object store's request signature: "KV1 <AccessId>:<base64 of
// HMAC-SHA256(key; text)>", the text being the method, the request path as
// sent (percent-encoded), the Range value (empty for HEAD), the
// X-Korvane-Date value and the region, joined by "\n".
#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace updatefetcher {

std::string SigningText(std::string_view method, std::string_view path, std::string_view range,
                        std::string_view date, std::string_view region);
// The Authorization header's value. The key is read from the caller's buffer
// only (one-shot HMAC: no copy of it stays behind).
std::string SignRequest(std::string_view accessId, std::string_view accessKey, std::string_view method,
                        std::string_view path, std::string_view range, std::string_view date,
                        std::string_view region);
// "YYYYMMDDThhmmssZ" of a UTC time.
std::string StoreDate(std::time_t when);
// Percent-encodes every byte of an object key outside [A-Za-z0-9._~/-].
std::string EncodeKey(std::string_view key);

}  // namespace updatefetcher
