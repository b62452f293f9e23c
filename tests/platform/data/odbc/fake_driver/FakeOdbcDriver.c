/* A scripted ODBC driver for the tests of the ODBC backend. The driver
 * manager loads it like any driver (Driver=<path of this module>). It plays
 * the parts of SQL Server that the SQLite ODBC driver cannot: a database named
 * "Microsoft SQL Server", a procedure call with a return value and in-out
 * parameters written only after every result has been read, extra row counts
 * and result sets around the first result set, Unicode columns, a lost
 * connection, and a login or a commit answered late (keys of the connect
 * string: SlowConnect=<ms>, SlowCommit=<ms>, and FailCommit=1 for a commit the
 * server refuses), the calling thread sleeping meanwhile, waiting on no socket.
 * Every command text and connection event is appended to a log that the tests
 * read through fake_odbc_log(); the connect string of the last connect,
 * password included, through fake_odbc_last_connect(). */
#include <sql.h>
#include <sqlext.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
    char state[6];
    int native;
    char message[256];
    int present;
} Diag;

typedef struct {
    Diag diag;
} Env;

typedef struct {
    Diag diag;
    int connected;
    int slowCommitMs; /* the commit answers after this long */
    int failCommit;   /* the commit is refused */
} Dbc;

typedef struct {
    SQLSMALLINT io, cType, sqlType;
    SQLPOINTER buffer;
    SQLLEN length;
    SQLLEN* indicator;
} Binding;

typedef struct {
    const char* name;
    SQLSMALLINT sqlType;
    SQLULEN size;
} Column;

/* A value of a result cell: NULL when text and wide are both null. */
typedef struct {
    const char* text;     /* narrow text (UTF-8) or integer in decimal */
    const uint16_t* wide; /* UTF-16, zero-terminated */
} Cell;

typedef struct {
    int rowCount; /* >= 0: a row count result; -1: a result set */
    const Column* columns;
    int columnCount;
    const Cell* cells; /* rows * columns */
    int rows;
} Result;

typedef struct {
    Diag diag;
    Dbc* dbc;
    Binding params[8];
    const Result* results;
    int resultCount;
    int current;
    int row;       /* current row of a result set, -1 before the first fetch */
    size_t offset; /* bytes of the current cell already handed out */
    int lastColumn;
    int writeOutputs; /* the procedure call: outputs written at the end */
    SQLULEN queryTimeout;
} Stmt;

static char fakeLog[8192];
/* The connect string of the last connect, as the driver received it. */
static char lastConnect[1024];

static void Log(const char* text) {
    size_t used = strlen(fakeLog);
    snprintf(fakeLog + used, sizeof fakeLog - used, "%s\n", text);
}

const char* fake_odbc_log(void) {
    return fakeLog;
}
void fake_odbc_clear_log(void) {
    fakeLog[0] = '\0';
    lastConnect[0] = '\0';
}
const char* fake_odbc_last_connect(void) {
    return lastConnect;
}

/* The number after "key" in the connect string; 0 when the key is absent. */
static int NumberAfter(const char* text, const char* key) {
    const char* at = strstr(text, key);
    return at ? atoi(at + strlen(key)) : 0;
}

static void Sleep(int ms) {
    if (ms <= 0) return;
    struct timespec left = {ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

static void SetDiag(Diag* d, const char* state, int native, const char* message) {
    snprintf(d->state, sizeof d->state, "%s", state);
    d->native = native;
    snprintf(d->message, sizeof d->message, "%s", message);
    d->present = 1;
}

/* ---- scripts */

static const Column kProcColumns[] = {
    {"ds_estesa", SQL_WVARCHAR, 40}, {"ds_breve", SQL_VARCHAR, 20}, {"n", SQL_INTEGER, 10}};
static const uint16_t kWideOmega[] = {0x03A9, ' ', 'w', 'i', 'd', 'e', 0};
static const uint16_t kWideX[] = {'x', 0};
static const Cell kProcCells[] = {{NULL, kWideOmega}, {"narrow", NULL}, {"1", NULL},
                                  {NULL, kWideX},     {NULL, NULL},     {"2", NULL}};
static const Column kOtherColumns[] = {{"other", SQL_INTEGER, 10}};
static const Cell kOtherCells[] = {{"99", NULL}};
static const Result kProcResults[] = {
    {1, NULL, 0, NULL, 0},
    {-1, kProcColumns, 3, kProcCells, 2},
    {3, NULL, 0, NULL, 0},
    {-1, kOtherColumns, 1, kOtherCells, 1},
};
static const Result kRowCounts[] = {{4, NULL, 0, NULL, 0}, {2, NULL, 0, NULL, 0}};
static const Result kNothing[] = {{0, NULL, 0, NULL, 0}};

/* ---- handles */

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    switch (type) {
    case SQL_HANDLE_ENV:
        *output = calloc(1, sizeof(Env));
        return SQL_SUCCESS;
    case SQL_HANDLE_DBC:
        *output = calloc(1, sizeof(Dbc));
        return SQL_SUCCESS;
    case SQL_HANDLE_STMT: {
        Stmt* s = calloc(1, sizeof(Stmt));
        s->dbc = (Dbc*)input;
        *output = s;
        return SQL_SUCCESS;
    }
    default:
        return SQL_ERROR;
    }
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    (void)type;
    free(handle);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT handle, SQLUSMALLINT option) {
    if (option == SQL_DROP) free(handle);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT handle) {
    (void)handle;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
    (void)env, (void)attribute, (void)value, (void)length;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLConnect(SQLHDBC dbc, SQLCHAR* server, SQLSMALLINT serverLength, SQLCHAR* user,
                             SQLSMALLINT userLength, SQLCHAR* password, SQLSMALLINT passwordLength) {
    (void)server, (void)serverLength, (void)user, (void)userLength, (void)password, (void)passwordLength;
    ((Dbc*)dbc)->connected = 1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLength,
                                   SQLCHAR* out, SQLSMALLINT outMax, SQLSMALLINT* outLength,
                                   SQLUSMALLINT completion) {
    (void)window, (void)completion;
    char text[1024];
    size_t n = inLength == SQL_NTS ? strlen((const char*)in) : (size_t)inLength;
    if (n >= sizeof text) n = sizeof text - 1;
    memcpy(text, in, n);
    text[n] = '\0';
    snprintf(lastConnect, sizeof lastConnect, "%s", text);
    if (strstr(text, "Refuse=1")) {
        SetDiag(&((Dbc*)dbc)->diag, "28000", 18456, "[FakeODBC][SQL Server]Login failed for user 'sa'.");
        return SQL_ERROR;
    }
    Sleep(NumberAfter(text, "SlowConnect="));
    ((Dbc*)dbc)->connected = 1;
    ((Dbc*)dbc)->slowCommitMs = NumberAfter(text, "SlowCommit=");
    ((Dbc*)dbc)->failCommit = NumberAfter(text, "FailCommit=");
    Log("CONNECT");
    if (out && outMax > 0) {
        snprintf((char*)out, (size_t)outMax, "%s", text);
        if (outLength) *outLength = (SQLSMALLINT)strlen((char*)out);
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc) {
    ((Dbc*)dbc)->connected = 0;
    Log("CLOSE");
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT max,
                             SQLSMALLINT* length) {
    (void)dbc;
    const char* text = "";
    switch (type) {
    case SQL_DBMS_NAME:
        text = "Microsoft SQL Server";
        break;
    case SQL_DRIVER_ODBC_VER:
        text = "03.00";
        break;
    case SQL_DBMS_VER:
        text = "10.50.1600";
        break;
    default:
        /* numeric answers: zero */
        if (value && max >= 4) memset(value, 0, 4);
        if (length) *length = 4;
        return SQL_SUCCESS;
    }
    if (value && max > 0) snprintf((char*)value, (size_t)max, "%s", text);
    if (length) *length = (SQLSMALLINT)strlen(text);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
    (void)dbc, (void)length;
    if (attribute == SQL_ATTR_AUTOCOMMIT)
        Log((SQLULEN)(uintptr_t)value == SQL_AUTOCOMMIT_OFF ? "AUTOCOMMIT OFF" : "AUTOCOMMIT ON");
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER max,
                                    SQLINTEGER* length) {
    (void)dbc, (void)attribute, (void)max;
    if (value) memset(value, 0, sizeof(SQLUINTEGER));
    if (length) *length = sizeof(SQLUINTEGER);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) {
    Dbc* d = (Dbc*)handle;
    Log(completion == SQL_COMMIT ? "COMMIT" : "ROLLBACK");
    if (type != SQL_HANDLE_DBC || completion != SQL_COMMIT) return SQL_SUCCESS;
    d->diag.present = 0;
    Sleep(d->slowCommitMs);
    if (d->failCommit) {
        SetDiag(&d->diag, "42000", 9002,
                "[FakeODBC][SQL Server]The transaction log for database 'erp' is full due to 'LOG_BACKUP'.");
        return SQL_ERROR;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
    (void)length;
    if (attribute == SQL_ATTR_QUERY_TIMEOUT) {
        char line[64];
        snprintf(line, sizeof line, "QUERY_TIMEOUT %lu", (unsigned long)(uintptr_t)value);
        Log(line);
        ((Stmt*)handle)->queryTimeout = (SQLULEN)(uintptr_t)value;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER max,
                                 SQLINTEGER* length) {
    (void)attribute, (void)max;
    /* Descriptor handles the driver manager asks for: the statement itself. */
    if (value) *(SQLPOINTER*)value = handle;
    if (length) *length = sizeof(SQLPOINTER);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT io, SQLSMALLINT cType,
                                   SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER buffer,
                                   SQLLEN length, SQLLEN* indicator) {
    (void)size, (void)digits;
    Stmt* s = (Stmt*)handle;
    if (number < 1 || number > 8) return SQL_ERROR;
    Binding* b = &s->params[number - 1];
    b->io = io;
    b->cType = cType;
    b->sqlType = sqlType;
    b->buffer = buffer;
    b->length = length;
    b->indicator = indicator;
    char line[96];
    snprintf(line, sizeof line, "BIND %u io=%d c=%d sql=%d", (unsigned)number, io, cType, sqlType);
    Log(line);
    return SQL_SUCCESS;
}

static const Result* Current(Stmt* s) {
    return s->current < s->resultCount ? &s->results[s->current] : NULL;
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
    Stmt* s = (Stmt*)handle;
    char command[1024];
    size_t n = length == SQL_NTS ? strlen((const char*)text) : (size_t)length;
    if (n >= sizeof command) n = sizeof command - 1;
    memcpy(command, text, n);
    command[n] = '\0';
    Log(command);
    s->diag.present = 0;
    s->current = 0;
    s->row = -1;
    s->writeOutputs = 0;
    if (strcmp(command, "{? = CALL dbo.p_inout (?, ?)}") == 0) {
        s->results = kProcResults;
        s->resultCount = 4;
        s->writeOutputs = 1;
    } else if (strcmp(command, "UPDATE two_counts") == 0) {
        s->results = kRowCounts;
        s->resultCount = 2;
    } else if (strcmp(command, "SELECT lost") == 0) {
        SetDiag(&s->diag, "08S01", 20006, "[FakeODBC][SQL Server]Write to the server failed");
        return SQL_ERROR;
    } else {
        s->results = kNothing;
        s->resultCount = 1;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT handle, SQLSMALLINT* count) {
    const Result* r = Current((Stmt*)handle);
    *count = r && r->rowCount < 0 ? (SQLSMALLINT)r->columnCount : 0;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT handle, SQLLEN* count) {
    const Result* r = Current((Stmt*)handle);
    *count = r && r->rowCount >= 0 ? r->rowCount : -1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT handle, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT max,
                                 SQLSMALLINT* nameLength, SQLSMALLINT* sqlType, SQLULEN* size,
                                 SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    const Result* r = Current((Stmt*)handle);
    if (!r || column < 1 || column > r->columnCount) return SQL_ERROR;
    const Column* c = &r->columns[column - 1];
    if (name && max > 0) snprintf((char*)name, (size_t)max, "%s", c->name);
    if (nameLength) *nameLength = (SQLSMALLINT)strlen(c->name);
    if (sqlType) *sqlType = c->sqlType;
    if (size) *size = c->size;
    if (digits) *digits = 0;
    if (nullable) *nullable = SQL_NULLABLE;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT handle) {
    Stmt* s = (Stmt*)handle;
    const Result* r = Current(s);
    if (!r || r->rowCount >= 0) return SQL_ERROR;
    if (s->row + 1 >= r->rows) return SQL_NO_DATA;
    ++s->row;
    s->offset = 0;
    s->lastColumn = 0;
    return SQL_SUCCESS;
}

static size_t WideLength(const uint16_t* w) {
    size_t n = 0;
    while (w[n])
        ++n;
    return n;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT handle, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER target,
                             SQLLEN max, SQLLEN* indicator) {
    Stmt* s = (Stmt*)handle;
    const Result* r = Current(s);
    if (!r || s->row < 0 || column < 1 || column > r->columnCount) return SQL_ERROR;
    s->diag.present = 0;
    if (column != s->lastColumn) {
        s->lastColumn = column;
        s->offset = 0;
    }
    const Cell* cell = &r->cells[s->row * r->columnCount + (column - 1)];
    if (!cell->text && !cell->wide) {
        *indicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    if (cType == SQL_C_SLONG) {
        *(SQLINTEGER*)target = atoi(cell->text);
        *indicator = sizeof(SQLINTEGER);
        return SQL_SUCCESS;
    }
    const char* bytes;
    size_t total, unit;
    if (cType == SQL_C_WCHAR) {
        if (!cell->wide) {
            SetDiag(&s->diag, "07006", 0, "[FakeODBC]narrow column read as wide");
            return SQL_ERROR;
        }
        bytes = (const char*)cell->wide;
        total = WideLength(cell->wide) * 2;
        unit = 2;
    } else if (cType == SQL_C_CHAR) {
        if (!cell->text) {
            SetDiag(&s->diag, "07006", 0, "[FakeODBC]wide column read as narrow");
            return SQL_ERROR;
        }
        bytes = cell->text;
        total = strlen(cell->text);
        unit = 1;
    } else {
        return SQL_ERROR;
    }
    if (s->offset >= total && s->offset > 0) return SQL_NO_DATA;
    size_t left = total - s->offset;
    size_t room = max > (SQLLEN)unit ? (size_t)max - unit : 0;
    room -= room % unit;
    size_t copy = left < room ? left : room;
    memcpy(target, bytes + s->offset, copy);
    memset((char*)target + copy, 0, unit);
    *indicator = (SQLLEN)left;
    s->offset += copy;
    if (copy < left) {
        SetDiag(&s->diag, "01004", 0, "[FakeODBC]String data, right truncated");
        return SQL_SUCCESS_WITH_INFO;
    }
    if (total == 0) s->offset = 1;
    return SQL_SUCCESS;
}

/* The procedure's outputs: return value 7, the text argument with "!" added,
 * the integer argument doubled. */
static void WriteOutputs(Stmt* s) {
    Binding* ret = &s->params[0];
    Binding* text = &s->params[1];
    Binding* number = &s->params[2];
    *(SQLINTEGER*)ret->buffer = 7;
    *ret->indicator = sizeof(SQLINTEGER);
    if (text->cType == SQL_C_CHAR && *text->indicator >= 0) {
        char* t = (char*)text->buffer;
        size_t n = (size_t)*text->indicator;
        if ((SQLLEN)(n + 2) <= text->length) {
            t[n] = '!';
            t[n + 1] = '\0';
            *text->indicator = (SQLLEN)(n + 1);
        }
    }
    if (number->cType == SQL_C_SLONG) *(SQLINTEGER*)number->buffer *= 2;
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT handle) {
    Stmt* s = (Stmt*)handle;
    if (s->current < s->resultCount) ++s->current;
    s->row = -1;
    if (s->current >= s->resultCount) {
        if (s->writeOutputs) {
            WriteOutputs(s);
            s->writeOutputs = 0;
        }
        return SQL_NO_DATA;
    }
    return SQL_SUCCESS;
}

static Diag* DiagOf(SQLSMALLINT type, SQLHANDLE handle) {
    switch (type) {
    case SQL_HANDLE_ENV:
        return &((Env*)handle)->diag;
    case SQL_HANDLE_DBC:
        return &((Dbc*)handle)->diag;
    case SQL_HANDLE_STMT:
        return &((Stmt*)handle)->diag;
    default:
        return NULL;
    }
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                SQLINTEGER* native, SQLCHAR* message, SQLSMALLINT max, SQLSMALLINT* length) {
    Diag* d = DiagOf(type, handle);
    if (!d || !d->present || record != 1) return SQL_NO_DATA;
    if (state) memcpy(state, d->state, 6);
    if (native) *native = d->native;
    if (message && max > 0) snprintf((char*)message, (size_t)max, "%s", d->message);
    if (length) *length = (SQLSMALLINT)strlen(d->message);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                                  SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length) {
    (void)max, (void)length;
    Diag* d = DiagOf(type, handle);
    if (!d) return SQL_ERROR;
    if (record == 0 && field == SQL_DIAG_NUMBER) {
        *(SQLINTEGER*)value = d->present ? 1 : 0;
        return SQL_SUCCESS;
    }
    return SQL_NO_DATA;
}
