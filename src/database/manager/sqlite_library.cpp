// SQLite is opened by its first call (the database worker opening the file), not
// linked: the window's first frame does not wait for the library's loading.
#include "platform/lazy_library.h"

#include <sqlite3.h>

namespace {

// One library object shared by all the forwarders below, so whichever SQLite call comes first
// triggers the loading and the later ones find it done. It sits in an unnamed namespace, which
// keeps its name from clashing with other lazily loaded libraries in the program.
LazyLibrary g_sqlite{WVN_SONAME_SQLITE3};

} // namespace

// Each entry names the library object, the return type, the function, its parameter list and the
// arguments to pass on. The types must agree with sqlite3.h, which is included above. The last
// list must repeat the parameters in order, and the compiler can't catch every swap: in
// sqlite3_bind_text both i and bytes are int, so exchanging them would turn parameter 2 with 5
// bytes into parameter 5 with 2 bytes. As SQLite is not linked, a function that the program starts
// to call needs an entry here too.
WVN_FORWARD(g_sqlite, int, sqlite3_open_v2, (const char *filename, sqlite3 **db, int flags, const char *vfs),
            (filename, db, flags, vfs))
WVN_FORWARD(g_sqlite, int, sqlite3_close, (sqlite3 * db), (db))
WVN_FORWARD(g_sqlite, int, sqlite3_extended_result_codes, (sqlite3 * db, int onoff), (db, onoff))
WVN_FORWARD(g_sqlite, int, sqlite3_busy_timeout, (sqlite3 * db, int ms), (db, ms))
WVN_FORWARD(g_sqlite, int, sqlite3_exec,
            (sqlite3 * db, const char *sql, int (*callback)(void *, int, char **, char **), void *arg, char **errmsg),
            (db, sql, callback, arg, errmsg))
WVN_FORWARD(g_sqlite, void *, sqlite3_wal_hook, (sqlite3 * db, int (*hook)(void *, sqlite3 *, const char *, int), void *arg),
            (db, hook, arg))
WVN_FORWARD(g_sqlite, int, sqlite3_wal_checkpoint_v2, (sqlite3 * db, const char *name, int mode, int *log, int *done),
            (db, name, mode, log, done))
WVN_FORWARD(g_sqlite, int, sqlite3_get_autocommit, (sqlite3 * db), (db))
WVN_FORWARD(g_sqlite, sqlite3_int64, sqlite3_last_insert_rowid, (sqlite3 * db), (db))
WVN_FORWARD(g_sqlite, sqlite3_int64, sqlite3_changes64, (sqlite3 * db), (db))
WVN_FORWARD(g_sqlite, const char *, sqlite3_errmsg, (sqlite3 * db), (db))
WVN_FORWARD(g_sqlite, const char *, sqlite3_errstr, (int code), (code))
WVN_FORWARD(g_sqlite, void, sqlite3_free, (void *p), (p))
WVN_FORWARD(g_sqlite, int, sqlite3_prepare_v3,
            (sqlite3 * db, const char *sql, int bytes, unsigned int flags, sqlite3_stmt **stmt, const char **tail),
            (db, sql, bytes, flags, stmt, tail))
WVN_FORWARD(g_sqlite, int, sqlite3_step, (sqlite3_stmt * stmt), (stmt))
WVN_FORWARD(g_sqlite, int, sqlite3_reset, (sqlite3_stmt * stmt), (stmt))
WVN_FORWARD(g_sqlite, int, sqlite3_clear_bindings, (sqlite3_stmt * stmt), (stmt))
WVN_FORWARD(g_sqlite, int, sqlite3_finalize, (sqlite3_stmt * stmt), (stmt))
WVN_FORWARD(g_sqlite, int, sqlite3_bind_text, (sqlite3_stmt * stmt, int i, const char *text, int bytes, void (*dtor)(void *)),
            (stmt, i, text, bytes, dtor))
WVN_FORWARD(g_sqlite, int, sqlite3_bind_int64, (sqlite3_stmt * stmt, int i, sqlite3_int64 value), (stmt, i, value))
WVN_FORWARD(g_sqlite, int, sqlite3_bind_null, (sqlite3_stmt * stmt, int i), (stmt, i))
WVN_FORWARD(g_sqlite, int, sqlite3_column_type, (sqlite3_stmt * stmt, int i), (stmt, i))
WVN_FORWARD(g_sqlite, const unsigned char *, sqlite3_column_text, (sqlite3_stmt * stmt, int i), (stmt, i))
WVN_FORWARD(g_sqlite, int, sqlite3_column_bytes, (sqlite3_stmt * stmt, int i), (stmt, i))
WVN_FORWARD(g_sqlite, sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt * stmt, int i), (stmt, i))
