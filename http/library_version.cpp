#include <curl/curl.h>

#include "http/http.h"

namespace http {

std::string library_version() {
    // The library loaded at run time, which may be newer than the headers it was built with.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    std::string text = "libcurl ";
    text += info && info->version ? info->version : "?";
    text += " (";
    text += info && info->ssl_version ? info->ssl_version : "无TLS";
    text += ")";
    return text;
}

}  // namespace http
