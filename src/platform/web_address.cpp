#include "platform/web_address.h"

namespace kh {

bool isWebAddress(const std::string& url) {
    // Also keeps out anything the opener could take for an option ("-...").
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace kh
