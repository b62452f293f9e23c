#include "platform/data/sqlite/SqliteCallbacks.h"

#include <exception>
#include <new>

namespace data::sqlite {

void ResultFromException(sqlite3_context* ctx) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "The function failed with an error of no known kind.", -1);
    }
}

} // namespace data::sqlite
