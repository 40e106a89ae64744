#pragma once

#include <string>
#include <vector>

#include "standins/center/messages.hpp"
#include "tests/e2e/support/engine_fixture.hpp"
#include "tests/e2e/support/mail.hpp"
#include "tests/support/mail_builder.hpp"

namespace test {

class MessageFixture : public EngineFixture {
protected:
    standin::Messages& Known() { return center.Service<standin::Messages>(); }

    size_t QueryCount() const { return center.Count(standin::Op::ClassifyMessage); }
    // A field of the latest ClassifyMessage request; empty when it has none of that name.
    std::string Sent(const std::string& field) const {
        return center.Requests(standin::Op::ClassifyMessage).at(QueryCount() - 1).fields[field];
    }
};

}  // namespace test
