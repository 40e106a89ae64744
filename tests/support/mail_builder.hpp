#pragma once

#include <string>
#include <string_view>
#include <vector>

// Entities of mail, each with its header. Header lines put in front of one make it a whole message.
namespace test {

std::string TextPart(std::string_view text, std::string_view subtype = "plain");
// In base64.
std::string FilePart(std::string_view name, std::string_view content,
                     std::string_view type = "application/octet-stream");
std::string Multipart(const std::vector<std::string>& parts, std::string_view boundary = "next");

// "Subject: ..." and a line of text, and behind that the further parts, if any.
std::string MailAbout(std::string_view subject, std::vector<std::string> moreParts = {});

}  // namespace test
