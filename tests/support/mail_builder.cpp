#include "tests/support/mail_builder.hpp"

#include "standins/center/codec.hpp"

namespace test {

std::string TextPart(std::string_view text, std::string_view subtype) {
    return std::string("Content-Type: text/").append(subtype).append("\r\n\r\n").append(text);
}

std::string FilePart(std::string_view name, std::string_view content, std::string_view type) {
    constexpr size_t kBytesPerLine = 57;
    std::string part = std::string("Content-Type: ").append(type) + "\r\nContent-Transfer-Encoding: base64\r\n";
    part.append("Content-Disposition: attachment; filename=\"").append(name).append("\"\r\n\r\n");
    for (size_t at = 0; at < content.size(); at += kBytesPerLine) {
        part += standin::Base64(content.substr(at, kBytesPerLine)) + "\r\n";
    }
    return part;
}

std::string Multipart(const std::vector<std::string>& parts, std::string_view boundary) {
    const std::string delimiter = std::string("\r\n--").append(boundary);
    std::string entity = std::string("Content-Type: multipart/mixed; boundary=").append(boundary) + "\r\n";
    for (const std::string& part : parts) entity.append(delimiter).append("\r\n").append(part);
    return entity + delimiter + "--\r\n";
}

std::string MailAbout(std::string_view subject, std::vector<std::string> moreParts) {
    const std::string header = std::string("Subject: ").append(subject) + "\r\n";
    const std::string text = TextPart("Hello.\r\n");
    if (moreParts.empty()) return header + text;
    moreParts.insert(moreParts.begin(), text);
    return header + Multipart(moreParts);
}

}  // namespace test
