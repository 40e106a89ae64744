/*
 * Runs a rule loader and turns its exceptions into a trace line and a false result.
 */
#include "rules/common/loading.hpp"

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/io/file.hpp"

namespace VORNSDK {

bool LoadRuleFile(const std::string& path, const LoaderNames& names, const std::function<void()>& load) {
    // Generic because the two file exceptions are separate types that both offer what() and
    // Error().
    const auto traceFileError = [&](const auto& error) {
        kwb::KwbTrace("%s - File maping failed %s for file %s  err=%d", names.reading, error.what(), path.c_str(),
                      error.Error());
    };
    kwb::KwbTrace("%s - Loading %s...\n", names.reading, path.c_str());
    try {
        load();
        return true;
    } catch (const kwb::CFile::CException& error) {
        traceFileError(error);
    } catch (const kwb::KWBFileMapExcep& error) {
        traceFileError(error);
    } catch (const std::exception&) {
        kwb::KwbTrace("%s - Unknown error", names.unknownError);
    }
    return false;
}

}  // namespace VORNSDK
