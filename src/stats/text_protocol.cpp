/*
 * Turns the text of one request into the text of its reply. A request that starts with "getall"
 * gets the scalars that ReadAllScalars finds; anything else is read as header lines, where "req"
 * carries the command id and the "op" lines are run in their order. ParseOperation takes such a
 * line apart, LookUp asks the tree and ResultLine writes the outcome. A malformed request yields
 * an "err:" line alone, while a lookup that finds nothing is an ordinary result.
 */
#include "stats/text_protocol.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_iterator.hpp"
#include "stats/mib_walk.hpp"

namespace VORNSDK {
namespace {

constexpr char kEndOfMib[] = "end-of-mib\n";
constexpr uint32_t kStatusFound = 0;
constexpr uint32_t kStatusNotFound = 2;

struct Operation {
    uint32_t id = 0;
    bool wantsNext = false;
    std::optional<Oid> oid;       // none for a text that is no OID
    const char* fault = nullptr;  // why the line is no operation
};

Operation ParseOperation(std::string_view fields) {
    kwb::CEscapedTokenIterator field(fields);
    if (field.AtEnd()) return {.fault = "missing id field"};
    const uint32_t id = field.GetUInt();
    if ((++field).AtEnd()) return {.fault = "missing cmd field"};
    const std::string command = kwb::ToLower(field.GetString());
    // The fields are counted before the command is judged, so an unknown command without an OID is
    // told "missing oid field".
    if ((++field).AtEnd()) return {.fault = "missing oid field"};
    if (command != "get" && command != "getnext") return {.fault = "unknown command"};
    return {.id = id, .wantsNext = command == "getnext", .oid = OidFromText(field.GetString())};
}

std::optional<CSnmpValue> LookUp(const CSnmpRootNode& root, const Operation& operation) {
    // Text that is no OID becomes "not found" on its own line and does not spoil the other
    // operations.
    if (!operation.oid) return std::nullopt;
    return operation.wantsNext ? root.GetNext(*operation.oid) : root.Get(*operation.oid);
}

// For id 7 the fields are 7, 2 and "not found", or else 7, 0, an empty text, OID, type and value.
// The OID comes from the value found, since a getnext does not return the one it was given.
std::string ResultLine(uint32_t id, const std::optional<CSnmpValue>& found) {
    kwb::CEscapedTokenList fields;
    fields.AppendInt(id);
    fields.AppendInt(found ? kStatusFound : kStatusNotFound);
    fields.AddString(found ? "" : "not found");
    if (found) {
        fields.AddString(OidToText(found->oid));
        fields.AddString(SnmpTypeName(found->type));
        fields.AddString(found->value);
    }
    return "op: " + fields.Text() + '\n';
}

}  // namespace

std::string CSnmpTextProtocol::Answer(std::string_view request) const {
    return kwb::StartsWithNoCase(request, "getall") ? GetAll() : Handle(kwb::UpToNul(request));
}

std::string CSnmpTextProtocol::GetAll() const {
    std::string reply;
    for (const CSnmpValue& scalar : ReadAllScalars(root_)) reply += scalar.name + ',' + scalar.value + '\n';
    return reply + kEndOfMib;
}

std::string CSnmpTextProtocol::Handle(std::string_view query) const {
    const std::optional<std::string> request = kwb::FindHeaderValue(query, "req");
    if (!request) return "err: invalid request. missing req line\n";
    const kwb::CEscapedTokenIterator commandId(*request);
    if (commandId.AtEnd()) return "err: invalid request. missing cmdid field\n";

    std::string reply = "resp: " + std::to_string(commandId.GetUInt()) + '\n';
    for (kwb::CHeaderIterator line(query); !line.AtEnd(); ++line) {
        if (!line.HasName("op")) continue;
        const Operation operation = ParseOperation(line.GetValue());
        // Results already gathered are dropped: one bad operation makes the whole reply an error.
        if (operation.fault) return std::string("err: invalid operation. ") + operation.fault + '\n';
        reply += ResultLine(operation.id, LookUp(root_, operation));
    }
    return reply + kEndOfMib;
}

}  // namespace VORNSDK
