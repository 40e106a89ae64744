#pragma once

#include <optional>

#include "center/authentication_details.hpp"

// With `PersistentSession`, the last login is kept in the temporary folder, so that an engine that starts again need
// not log in. The file holds a bearer secret: only its owner can read it. Without the setting, no file is touched.
namespace VORNSDK {

bool StoreTicketFile(const AuthenticationDetails& details);

// None when the file is missing or damaged. The result pairs its content with the configuration of `settings`.
std::optional<AuthenticationDetails> LoadTicketFile(const CSettings& settings);

}  // namespace VORNSDK
