/*
 * The C interface of the content-security engine. C99; link with -lvornsdk.
 *
 * These rules hold for every function, unless its comment says otherwise.
 *
 * Handles.   A function that returns a handle gives the caller one reference, to be given back with the Close function
 *            of that family. Close accepts NULL and returns 0. Elsewhere a handle must be live and of the right family;
 *            it is not validated.
 * Texts.     A `const char*` argument is NUL-terminated and copied before the call returns. A returned `zsdkstring`
 *            belongs to the caller, who frees it with zsdkstring_close(); on success it is never NULL.
 * Failure.   No exception leaves the library. A failed call writes the calling thread's error record (see
 *            ZSDKException_GetType) and returns -1 in place of a status, count or code; NULL in place of a handle or
 *            text; 0 in place of a yes-or-no answer. A function without a result fails in the record alone. Success
 *            never clears the record.
 * Threads.   Any number of threads may use one engine at once, and may read one result at once. A message, with its
 *            envelope and stream, and an asynchronous context serve one call at a time. Handles may be closed on any
 *            thread. Callbacks may run on threads of the engine, and must not close the engine.
 * Center.    Calls that need the Center, or the settings it sends, fail with a communication error while there is no
 *            session. The first such call connects; after that the engine reconnects in the background.
 */
#ifndef VORNSDK_ZSDK_H
#define VORNSDK_ZSDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(default)

typedef struct ZSDKMain ZSDKMain;
typedef struct ZSDKStream ZSDKStream;
typedef struct ZSDKAsyncContext ZSDKAsyncContext;
typedef struct ZSDKMessage ZSDKMessage;
typedef struct ZSDKEnvelope ZSDKEnvelope;
typedef struct ZSDKRecipients ZSDKRecipients;
typedef struct ZSDKSignature ZSDKSignature;
typedef struct ZSDKClass ZSDKClass;
typedef struct ZSDKSenderID ZSDKSenderID;
typedef struct ZSDKUrlCat ZSDKUrlCat;
typedef struct ZSDKUrlCatList ZSDKUrlCatList;
typedef struct ZSDKWebSecStats ZSDKWebSecStats;
typedef struct ZSDKAVScanResultList ZSDKAVScanResultList;
typedef struct ZSDKAVScanResult ZSDKAVScanResult;

/* ---- Texts ---- */

typedef char* zsdkstring;

/* Returns its argument, NULL included. */
const char* zsdkstring_getstring(zsdkstring text);
/* Accepts NULL. Returns 0. */
int32_t zsdkstring_close(zsdkstring text);

/* ---- The error record, one per thread ---- */

enum ZSDKErrorType {
    ZSDK_ERROR_TYPE_NONE = 0,
    ZSDK_ERROR_TYPE_GENERAL = 1,
    ZSDK_ERROR_TYPE_LOGIC = 2,
    ZSDK_ERROR_TYPE_COMM = 3,
    ZSDK_ERROR_TYPE_AUTH = 4,
    ZSDK_ERROR_TYPE_MESSAGE = 5
};

enum ZSDKErrorCode {
    ZSDK_ERROR_NONE = 0,
    ZSDK_ERROR_GENERAL = 1,
    ZSDK_ERROR_INVALID_CONFIGURATION = 2,
    ZSDK_ERROR_INVALID_ARGUMENT = 3,
    ZSDK_ERROR_COMM = 200,
    ZSDK_ERROR_STILL_UNABLE_TO_CONNECT = 201,
    ZSDK_ERROR_CONNECTION_FAILED = 202,
    ZSDK_ERROR_CONNECTION_TIMEOUT = 203,
    ZSDK_ERROR_REQUEST_TIMEOUT = 204,
    ZSDK_ERROR_AUTH = 300,              /* the Center's status 516 */
    ZSDK_ERROR_AUTH_REFUSED = 301,      /* its status 513 */
    ZSDK_ERROR_AUTH_SESSION_DOWN = 302, /* its status 515, which also ends the session */
    ZSDK_ERROR_CENTER = 400             /* any other refusal by the Center */
};

/* The last failure on this thread: a ZSDKErrorType, a ZSDKErrorCode and a text. Without one: 0, 0 and "". */
int32_t ZSDKException_GetType(void);
int32_t ZSDKException_GetErrorCode(void);
zsdkstring ZSDKException_GetErrorDescription(void);

/* Both are optional: the record is made on first use and freed when the thread ends. Attach returns 1. Detach discards
 * the record, and returns 0 when there was none. */
int32_t ZSDKThread_Attach(void);
int32_t ZSDKThread_Detach(void);

/* ---- The engine and its connection ---- */

enum ZSDKCommStatus { ZSDK_COMM_UP = 1, ZSDK_COMM_DOWN = 2 };

enum ZSDKService {
    ZSDK_SERVICE_ANTI_SPAM = 0x01,
    ZSDK_SERVICE_VIRUS_OUTBREAK = 0x02,
    ZSDK_SERVICE_URL_CATEGORIES = 0x04,
    ZSDK_SERVICE_OUTBOUND_SPAM = 0x08,
    ZSDK_SERVICE_IP_REPUTATION = 0x10,
    ZSDK_SERVICE_CUSTOM_CATEGORIES = 0x20,
    ZSDK_SERVICE_ANTI_VIRUS = 0x40
};

enum ZSDKLogLevel { ZSDK_LOG_ERROR = 0, ZSDK_LOG_NOTICE = 1 };

/* `text` is valid during the call only. */
typedef void (*ZSDKLogCallback)(int32_t level, const char* text);

typedef struct ZSDKHostRecord {
    char name[1024];     /* for the canonical name, NUL-terminated */
    uint32_t* addresses; /* set by the engine: room for `maxAddresses` IPv4 addresses, in network byte order */
} ZSDKHostRecord;

/* Returns the number of addresses written, or -1. Is called on several threads at once. */
typedef int32_t (*vornsdk_gethostbyname)(const char* hostName, ZSDKHostRecord* record, int32_t maxAddresses);

/* Starts an engine from "key=value;key=value" pairs, of which only ServerAddress is required. Does not connect. */
ZSDKMain* ZSDKMain_Create(const char* configuration);
/* The last reference stops the engine and joins its threads, which takes half a second. No call may be in progress.
   In a child of fork(), an engine made before the fork is only dropped, at once: its threads are the parent's. */
int32_t ZSDKMain_Close(ZSDKMain* engine);

zsdkstring ZSDKMain_GetVersion(ZSDKMain* engine);

/* Both callbacks belong to the process: the last one set, through any engine, serves engines created later too.
 * A NULL resolver resolves nothing and halts the engine's background work; a NULL log callback logs nothing. */
void ZSDKMain_SetGetHostByNameCallBack(ZSDKMain* engine, vornsdk_gethostbyname resolver);
void ZSDKMain_SetLogCallBack(ZSDKMain* engine, ZSDKLogCallback callback);

/* While 0, the engine's own threads leave the network alone: no failover, ticket renewal, updates or reports. */
void ZSDKMain_SetBackgroundConnectionStatus(ZSDKMain* engine, int32_t enabled);

/* Makes sure that there is a session. Returns 0. */
int32_t ZSDKMain_Authenticate(ZSDKMain* engine);
/* Obtains a ticket for another credential, for use with the ...Ex calls; the engine keeps its own. Returns 0. The
 * outputs are written on success only. */
int32_t ZSDKMain_AuthenticateEx(ZSDKMain* engine, const char* credential, zsdkstring* parent, zsdkstring* ticket,
                                int32_t* lifetimeSeconds);

/* Pings the Center. Returns a ZSDKCommStatus; fails only when the Center refuses the engine's authentication. */
int32_t ZSDKMain_GetCommStatus(ZSDKMain* engine);
/* The ZSDKCommStatus of the last exchange, without any traffic. Before the first it is up, and described by "". */
int32_t ZSDKMain_GetLastCommStatus(ZSDKMain* engine);
zsdkstring ZSDKMain_GetLastCommStatusWithDesc(ZSDKMain* engine, int32_t* status);

/* The "X-Name: value" lines that the Center sent at login. */
zsdkstring ZSDKMain_GetExSettings(ZSDKMain* engine);
/* The ZSDKService bits that the configuration and the Center switch on. */
int32_t ZSDKMain_GetServices(ZSDKMain* engine);

/* These two do nothing and return 0. */
int32_t ZSDKMain_Log2Center(ZSDKMain* engine, const char* text);
int32_t ZSDKMain_ReportMessage(ZSDKMain* engine, ZSDKMessage* message);

/* ---- Statistics ---- */

/* 1 with the value stored; 0, with `value` untouched, when no counter has that name or the call failed. */
int32_t ZSDKMain_GetCounterInt(ZSDKMain* engine, const char* name, int32_t* value);
/* Sends the counters to the Center now, if it wants them. */
void ZSDKMain_ReportStatisticCounters(ZSDKMain* engine);
/* Publishes the counters under a C++ host's own CSnmpRootNode (vornsdk/mib.hpp), to which the engine keeps a
 * reference. NULL is ignored. The host must not query them once the engine is closed. */
void ZSDKMain_AddMib(ZSDKMain* engine, void* root);

/* ---- IP reputation ---- */

/* The Center's answer. The address is passed on as written. */
zsdkstring ZSDKMain_ClassifyIP(ZSDKMain* engine, const char* address);
/* The same under another ticket (NULL or "": the engine's own) and with an extra text for the Center (may be NULL). */
zsdkstring ZSDKMain_ClassifyIPEx(ZSDKMain* engine, const char* address, const char* ticket, const char* extraText);
/* Returns 0. */
int32_t ZSDKMain_ReportIP(ZSDKMain* engine, const char* report);
/* For hosts that cache answers: the entries that changed since `*syncPoint` (NULL or "" at first), each followed by a
 * comma, and the next sync point. Returns 0 with new texts stored through both pointers. It frees neither of the texts
 * they held before, and on failure leaves both alone. */
int32_t ZSDKMain_GetIpRepCacheDelta(ZSDKMain* engine, zsdkstring* entries, zsdkstring* syncPoint);

/* ---- Streams: how the engine reads the host's data ---- */

/* Stores up to `capacity` bytes, and their number in `*count`: 0 at the end, negative on failure. The result is not
 * looked at. */
typedef int32_t (*ZSDKStreamReadCallback)(void* context, void* buffer, int32_t capacity, int32_t* count);
/* `position` counts from the start. */
typedef int32_t (*ZSDKStreamSeekCallback)(void* context, int32_t position);
typedef int32_t (*ZSDKStreamGetSizeCallback)(void* context);

/* A stream needs the read and the seek callback. The context must live as long as anything holds the stream. The
 * setters return 0. */
ZSDKStream* ZSDKStream_Create(void);
int32_t ZSDKStream_SetContext(ZSDKStream* stream, void* context);
int32_t ZSDKStream_SetReadCallback(ZSDKStream* stream, ZSDKStreamReadCallback callback);
int32_t ZSDKStream_SetSeekCallback(ZSDKStream* stream, ZSDKStreamSeekCallback callback);
int32_t ZSDKStream_SetGetSizeCallback(ZSDKStream* stream, ZSDKStreamGetSizeCallback callback);
int32_t ZSDKStream_Close(ZSDKStream* stream);

/* ---- Asynchronous calls ---- */

/* One of the two runs per call: on a thread of the engine, or on the caller's before the call returns. `text` is valid
 * during the callback only, and the error callback's result is not looked at. */
typedef void (*ZSDKOnFinishCallback)(void* data);
typedef int32_t (*ZSDKOnErrorCallback)(void* data, int32_t code, const char* text);

/* A context may serve one call after another, and may be closed while a call is pending. The setters return what they
 * were given. */
ZSDKAsyncContext* ZSDKAsyncContext_CreateAsyncContext(void);
ZSDKOnFinishCallback ZSDKAsyncContext_SetOnFinishCallback(ZSDKAsyncContext* context, ZSDKOnFinishCallback callback);
ZSDKOnErrorCallback ZSDKAsyncContext_SetOnErrorCallback(ZSDKAsyncContext* context, ZSDKOnErrorCallback callback);
void* ZSDKAsyncContext_SetData(ZSDKAsyncContext* context, void* data);
/* The last result of that kind. NULL, which is no failure, when there is none yet. */
ZSDKClass* ZSDKAsyncContext_GetClass(ZSDKAsyncContext* context);
ZSDKUrlCat* ZSDKAsyncContext_GetUrlCat(ZSDKAsyncContext* context);
int32_t ZSDKAsyncContext_Close(ZSDKAsyncContext* context);

/* ---- Messages ---- */

ZSDKMessage* ZSDKMain_CreateMessage(ZSDKMain* engine);
/* The message keeps a reference of its own to the stream. Returns 0. */
int32_t ZSDKMessage_SetStream(ZSDKMessage* message, ZSDKStream* stream);
ZSDKEnvelope* ZSDKMessage_GetEnvelope(ZSDKMessage* message);
/* Names the sender for outbound tracking. */
void ZSDKMessage_SetSenderID(ZSDKMessage* message, const char* senderId);
int32_t ZSDKMessage_Close(ZSDKMessage* message);

/* The setters return 0. What was never set reads as "". */
int32_t ZSDKEnvelope_SetMailfrom(ZSDKEnvelope* envelope, const char* address);
int32_t ZSDKEnvelope_SetSenderIP(ZSDKEnvelope* envelope, const char* address);
zsdkstring ZSDKEnvelope_GetMailfrom(ZSDKEnvelope* envelope);
zsdkstring ZSDKEnvelope_GetSenderIP(ZSDKEnvelope* envelope);
ZSDKRecipients* ZSDKEnvelope_GetRecipients(ZSDKEnvelope* envelope);
int32_t ZSDKEnvelope_Close(ZSDKEnvelope* envelope);

/* Recipients are only counted; their addresses are not kept. Add returns 0. */
int32_t ZSDKRecipients_Add(ZSDKRecipients* recipients, const char* address);
int32_t ZSDKRecipients_GetCount(ZSDKRecipients* recipients);
int32_t ZSDKRecipients_Close(ZSDKRecipients* recipients);

/* ---- Message classification ---- */

/* The setting ProactivePatternsQueryModeClassMask decides which local verdicts the last two take further. */
enum ZSDKClassifyMode {
    ZSDK_MODE_FULL = 1,             /* one pass; so is any value not listed here */
    ZSDK_MODE_LOCAL_FIRST = 2,      /* a local pass, then a full one unless that settled the message */
    ZSDK_MODE_LOCAL_THEN_CENTER = 3 /* a local pass, then always one that may ask the Center */
};

/* `queryMode`, yes or no, is passed on to the Center. */
ZSDKClass* ZSDKMain_ClassifyMessage(ZSDKMain* engine, ZSDKMessage* message, int32_t queryMode);
/* Always returns NULL; the outcome reaches the context. When local knowledge settles the message, or it fails at once,
 * the callback has run before this returns. Otherwise it runs on a thread of the engine, whose other requests wait for
 * it. The handles may be closed at once, but the stream's context must last until the callback has run. */
ZSDKClass* ZSDKMain_ClassifyMessageAsync(ZSDKMain* engine, ZSDKMessage* message, int32_t queryMode,
                                         ZSDKAsyncContext* context);
/* `ticket`, `extraText` and `context` may be NULL. With a context it behaves like the asynchronous call. */
ZSDKClass* ZSDKMain_ClassifyMessageEx(ZSDKMain* engine, ZSDKMessage* message, const char* ticket, int32_t queryMode,
                                      const char* extraText, int32_t mode, ZSDKAsyncContext* context);

/* The message's features, without a classification. A NULL message is reported as a failure. */
ZSDKSignature* ZSDKMain_ParseMessage(ZSDKMain* engine, ZSDKMessage* message);
zsdkstring ZSDKSignature_GetSignature(ZSDKSignature* signature);
int32_t ZSDKSignature_Close(ZSDKSignature* signature);

/* Send the whole message to the Center as a false positive or negative, with the low 16 bits of `value`. */
void ZSDKMain_ReportFP(ZSDKMain* engine, ZSDKMessage* message, int32_t value);
void ZSDKMain_ReportFN(ZSDKMain* engine, ZSDKMessage* message, int32_t value);

/* Caches a result, for hosts that set ManualCaching. Returns 0. A NULL result is reported as a failure. */
int32_t ZSDKMain_AddToCache(ZSDKMain* engine, ZSDKClass* result);
/* The anti-spam result cache. These three do not need the Center. */
void ZSDKMain_SaveCache(ZSDKMain* engine, const char* path);
void ZSDKMain_LoadCache(ZSDKMain* engine, const char* path);
void ZSDKMain_ClearCache(ZSDKMain* engine);

/* ---- The result of a message ---- */

enum ZSDKSpamClass {
    ZSDK_CLASS_NON_SPAM = 0,
    ZSDK_CLASS_UNKNOWN = 1,
    ZSDK_CLASS_SUSPECTED = 2,
    ZSDK_CLASS_BULK = 3,
    ZSDK_CLASS_CONFIRMED = 4,
    ZSDK_CLASS_VALID_BULK = 5
};

enum ZSDKVirusThreatLevel {
    ZSDK_VOD_UNKNOWN = 0,
    ZSDK_VOD_MEDIUM = 1,
    ZSDK_VOD_HIGH = 2,
    ZSDK_VOD_VIRUS = 3, /* reported as high unless ExposeVtlVirus is on */
    ZSDK_VOD_NON_VIRUS = 4
};

/* Bits of ZSDKClass_GetFlags; the others are the Center's and the rules'. */
#define ZSDK_FLAG_NON_DELIVERY_REPORT 0x100u
#define ZSDK_FLAG_VALID_BULK 0x400u
#define ZSDK_FLAG_VIRUS 0x80000000u

/* A ZSDKSpamClass and a score: overall, and by the host's custom rules alone. */
int32_t ZSDKClass_GetClass(ZSDKClass* result);
int32_t ZSDKClass_GetClassCustom(ZSDKClass* result);
float ZSDKClass_GetScore(ZSDKClass* result);
float ZSDKClass_GetScoreCustom(ZSDKClass* result);
/* The Center's finer grade within the class, and its time-to-detect value. */
int32_t ZSDKClass_GetLevel(ZSDKClass* result);
int32_t ZSDKClass_GetTtd(ZSDKClass* result);
/* A comma list that tells which sources decided the result. */
zsdkstring ZSDKClass_GetRefId(ZSDKClass* result);
/* The local rules that matched. */
zsdkstring ZSDKClass_GetRules(ZSDKClass* result);
/* 1 or 2 for the two malicious kinds of confirmed spam, else 0. */
int32_t ZSDKClass_GetMaliciousCategory(ZSDKClass* result);
/* A ZSDKVirusThreatLevel. */
int32_t ZSDKClass_GetVirusThreatLevel(ZSDKClass* result);
/* Always 0. */
int32_t ZSDKClass_GetPhishingThreatLevel(ZSDKClass* result);
uint32_t ZSDKClass_GetFlags(ZSDKClass* result);
/* The message's features when `tag` is one of the setting SignatureAccessTags, else "". */
zsdkstring ZSDKClass_GetSignature(ZSDKClass* result, const char* tag);
/* NULL, which is no failure, when outbound tracking has nothing to say about the sender. */
ZSDKSenderID* ZSDKClass_GetSenderID(ZSDKClass* result);
/* Borrowed: valid while the result lives. Fails when the message was not scanned. */
ZSDKAVScanResultList* ZSDKClass_GetAVScanResultList(ZSDKClass* result);
int32_t ZSDKClass_Close(ZSDKClass* result);

/* ---- Outbound senders ---- */

/* Three bits for each kind of count: the lowest for its threshold 1, the highest for its threshold 3. */
enum ZSDKSenderThreshold {
    ZSDK_THRESHOLD_SUSPECTED = 0xE,
    ZSDK_THRESHOLD_SPAM = 0x70,
    ZSDK_THRESHOLD_MESSAGES = 0x380,
    ZSDK_THRESHOLD_BULK = 0x1C00,
    ZSDK_THRESHOLD_CONFIRMED = 0xE000,
    ZSDK_THRESHOLD_RECIPIENTS = 0x70000,
    ZSDK_THRESHOLD_VIRUS = 0x380000
};

/* Borrowed: valid while the handle lives, and not to be freed. */
const char* ZSDKSenderID_GetSenderID(ZSDKSenderID* sender);
/* The sender's counts within the time window. */
int32_t ZSDKSenderID_GetTotalMessages(ZSDKSenderID* sender);
int32_t ZSDKSenderID_GetTotalSuspected(ZSDKSenderID* sender);
int32_t ZSDKSenderID_GetTotalSpam(ZSDKSenderID* sender);
int32_t ZSDKSenderID_GetTotalBulk(ZSDKSenderID* sender);
int32_t ZSDKSenderID_GetTotalConfirmed(ZSDKSenderID* sender);
int32_t ZSDKSenderID_GetTotalRecipients(ZSDKSenderID* sender);
int32_t ZSDKSenderID_GetTotalVirus(ZSDKSenderID* sender);
/* The time of the reset of the sender's threshold bits, in seconds since 1970, cut to 32 bits. */
int32_t ZSDKSenderID_GetTimer(ZSDKSenderID* sender);
/* ZSDKSenderThreshold bits. */
int32_t ZSDKSenderID_GetThreshold(ZSDKSenderID* sender);
int32_t ZSDKSenderID_Close(ZSDKSenderID* sender);

/* Uploads the message, with its sender's counts, to the addresses that the Center names. */
void ZSDKMain_SendOutboundSample(ZSDKMain* engine, ZSDKMessage* message, ZSDKClass* result);

/* ---- Rules ---- */

/* Brings the rule sets in step with the Center and reads the local rule files again, now. */
void ZSDKMain_SynchronizePatterns(ZSDKMain* engine);
/* The names of the rules that score, each followed by a comma; "" while local view is off. */
zsdkstring ZSDKMain_GetRulesList(ZSDKMain* engine);
/* The Center's rule descriptions, all or one ("" for an unknown name); one blank when there are none. */
zsdkstring ZSDKMain_GetQVRulesDefinitionList(ZSDKMain* engine);
zsdkstring ZSDKMain_GetQVRuleDefinition(ZSDKMain* engine, const char* ruleName);
/* Checks the rule files in a folder without installing them: one blank, then a line for each rule that is refused.
 * A NULL folder gives "path is NULL". */
zsdkstring ZSDKMain_ValidateCustomRules(ZSDKMain* engine, const char* folder);

/* ---- URL categorisation ---- */

/* Whether this waits for the Center or answers from the cache at once depends on WebSecZeroLatencyMode. */
ZSDKUrlCat* ZSDKMain_ClassifyUrl(ZSDKMain* engine, const char* url);
/* Runs on the calling thread, and the callback has run when it returns. Always returns NULL and writes the error
 * record ("CMain::ClassifyUrl() returned NULL..."), also on success: the outcome is in the context. */
ZSDKUrlCat* ZSDKMain_ClassifyUrlAsync(ZSDKMain* engine, const char* url, ZSDKAsyncContext* context);
/* `ticket`, `extraText` and `context` may be NULL. With a context it behaves like the asynchronous call. */
ZSDKUrlCat* ZSDKMain_ClassifyUrlEx(ZSDKMain* engine, const char* url, const char* ticket, const char* extraText,
                                   ZSDKAsyncContext* context);

/* The URL category cache. These three return 0 and do not need the Center. The preloaded format has no expiry times:
 * its entries live for `timeToLive` seconds from when they are loaded. */
int32_t ZSDKMain_LoadWebSecCache(ZSDKMain* engine, const char* path);
int32_t ZSDKMain_SaveWebSecCache(ZSDKMain* engine, const char* path);
int32_t ZSDKMain_SaveWebSecCachePreloadedFormat(ZSDKMain* engine, const char* path, int32_t timeToLive);

/* The URL's custom categories alone. */
ZSDKUrlCat* ZSDKMain_CustomClassifyUrl(ZSDKMain* engine, const char* url);
/* 1 or 0, by the low 16 bits of `category`; -1 on failure. */
int32_t ZSDKMain_UrlFoundInCustomCat(ZSDKMain* engine, const char* url, int32_t category);
/* Checks local lists and definitions without installing them: "" when they are valid, else what is wrong. A failed call
 * returns the text of its error. */
zsdkstring ZSDKMain_ValidateLocalCustomCategories(ZSDKMain* engine, const char* listsUri, const char* definitionsUri);

/* ---- The result of a URL ---- */

enum ZSDKUrlCategory { ZSDK_CATEGORY_UNKNOWN = 0 };

enum ZSDKUrlFlag {
    ZSDK_URL_FLAG_UNKNOWN = 1, /* the Center has been asked, and does not know the URL */
    ZSDK_URL_FLAG_EMBEDDED = 2 /* the categories are those of a URL embedded in this one */
};

/* Returns 0. The array is borrowed: valid while the result lives. */
int32_t ZSDKUrlCat_GetCategories(ZSDKUrlCat* result, const uint16_t** categories, uint16_t* count);
/* 1 or 0, by the low 16 bits of `category`. */
int32_t ZSDKUrlCat_ContainsCategory(ZSDKUrlCat* result, int32_t category);
/* ZSDKUrlFlag bits, under either name. */
int32_t ZSDKUrlCat_GetFlags(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_GetUrlCatFlags(ZSDKUrlCat* result);

/* The cache entry that answered: its key, and 1 or 0. */
zsdkstring ZSDKUrlCat_GetCacheKey(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_HaveChilds(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_HaveRules(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_IsParent(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_IsParentWithChilds(ZSDKUrlCat* result);

/* The parts of the URL. `normalized` is yes or no. */
zsdkstring ZSDKUrlCat_GetUrl(ZSDKUrlCat* result, int32_t normalized);
zsdkstring ZSDKUrlCat_GetScheme(ZSDKUrlCat* result);
zsdkstring ZSDKUrlCat_GetUserName(ZSDKUrlCat* result);
zsdkstring ZSDKUrlCat_GetUserPwd(ZSDKUrlCat* result);
zsdkstring ZSDKUrlCat_GetHost(ZSDKUrlCat* result, int32_t normalized);
int32_t ZSDKUrlCat_GetPort(ZSDKUrlCat* result);
zsdkstring ZSDKUrlCat_GetPath(ZSDKUrlCat* result, int32_t normalized);
zsdkstring ZSDKUrlCat_GetQueryString(ZSDKUrlCat* result);
zsdkstring ZSDKUrlCat_GetAnchor(ZSDKUrlCat* result);

/* The parts of its host: FLD is the registrable domain, and tokens are labels. */
zsdkstring ZSDKUrlCat_GetSubDomain(ZSDKUrlCat* result);
zsdkstring ZSDKUrlCat_GetFLD(ZSDKUrlCat* result);
zsdkstring ZSDKUrlCat_GetKey(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_GetHostTokens(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_GetTLDTokens(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_IsIP(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_HasWWWPrefix(ZSDKUrlCat* result);
int32_t ZSDKUrlCat_IsDefaultTld(ZSDKUrlCat* result);

int32_t ZSDKUrlCat_Close(ZSDKUrlCat* result);

/* The parts of a key, "host[:port][/path]": the path with its slash; the labels in front of the registrable domain,
 * given the number of labels of the top-level domain; the port, or 80. */
zsdkstring ZSDKUrlCat_GetKeyPath(const char* key);
zsdkstring ZSDKUrlCat_GetKeySubDomain(int32_t tldTokens, const char* key);
int32_t ZSDKUrlCat_GetKeyPort(const char* key);

/* ---- Category names ---- */

/* The Center's categories, the system-wide custom ones, and the local custom ones. */
ZSDKUrlCatList* ZSDKMain_GetWebSecCatList(ZSDKMain* engine);
ZSDKUrlCatList* ZSDKMain_GetWebSecCustomCatList(ZSDKMain* engine);
ZSDKUrlCatList* ZSDKMain_GetWebSecLocalCustomCatList(ZSDKMain* engine);

int32_t ZSDKUrlCatList_GetCount(ZSDKUrlCatList* list);
/* By position or by category: 0 with the outputs written. When there is no such entry, -1 with the outputs and the
 * error record untouched. */
int32_t ZSDKUrlCatList_GetAt(ZSDKUrlCatList* list, int32_t position, int32_t* category, zsdkstring* name,
                             zsdkstring* description);
int32_t ZSDKUrlCatList_Get(ZSDKUrlCatList* list, int32_t category, zsdkstring* name, zsdkstring* description);
int32_t ZSDKUrlCatList_Close(ZSDKUrlCatList* list);

/* ---- URL statistics ---- */

/* A view of the engine: valid while the engine lives, and its Close does nothing. The getters return 0 on failure. */
ZSDKWebSecStats* ZSDKMain_GetWebSecStats(ZSDKMain* engine);
int32_t ZSDKWebSecStats_GetCacheSize(ZSDKWebSecStats* stats);
int32_t ZSDKWebSecStats_GetTotalClassifyUrlRequests(ZSDKWebSecStats* stats);
int32_t ZSDKWebSecStats_GetTotalClassifyUrlCenterRequests(ZSDKWebSecStats* stats);
int32_t ZSDKWebSecStats_GetCenterRequestsQueueSize(ZSDKWebSecStats* stats);
int32_t ZSDKWebSecStats_GetCacheTotalHits(ZSDKWebSecStats* stats);
int32_t ZSDKWebSecStats_GetCacheTotalMisses(ZSDKWebSecStats* stats);
int32_t ZSDKWebSecStats_Close(ZSDKWebSecStats* stats);

/* ---- Anti-virus ---- */

enum ZSDKAVResult {
    ZSDK_AV_CLEAN = 0,
    ZSDK_AV_NOT_SCANNED = 1,
    ZSDK_AV_DAMAGED = 2,
    ZSDK_AV_ENCRYPTED = 3,
    ZSDK_AV_UNSUPPORTED_TYPE = 4,
    ZSDK_AV_MAXIMUM_ARCHIVE_DEPTH = 5,
    ZSDK_AV_FOUND = 6,
    ZSDK_AV_DISINFECTED = 7,
    ZSDK_AV_DELETED = 8,
    ZSDK_AV_PENDING_DELETE = 9,
    ZSDK_AV_DISINFECTION_FAILED = 10,
    ZSDK_AV_DELETE_FAILED = 11,
    ZSDK_AV_DELETE_UNSAFE = 12,
    ZSDK_AV_ERROR = 13,
    ZSDK_AV_NO_OPEN = 14,
    ZSDK_AV_QUARANTINE = 15,
    ZSDK_AV_QUARANTINE_FAILED = 16
};

enum ZSDKAVDetectionType {
    ZSDK_AV_TYPE_NONE = 0,
    ZSDK_AV_TYPE_VIRUS = 1,
    ZSDK_AV_TYPE_ADWARE = 2,
    ZSDK_AV_TYPE_APPLICATION = 3,
    ZSDK_AV_TYPE_BACKDOOR = 4,
    ZSDK_AV_TYPE_BOMB = 5,
    ZSDK_AV_TYPE_OTHER_VIRUS = 6,
    ZSDK_AV_TYPE_DENIAL = 7,
    ZSDK_AV_TYPE_DIALER = 8,
    ZSDK_AV_TYPE_DOWNLOADER = 9,
    ZSDK_AV_TYPE_EXPLOIT = 10,
    ZSDK_AV_TYPE_GARBAGE = 11,
    ZSDK_AV_TYPE_JOKE = 12,
    ZSDK_AV_TYPE_MACRO = 13,
    ZSDK_AV_TYPE_MASS_MAILER = 14,
    ZSDK_AV_TYPE_MISDISINFECTION = 15,
    ZSDK_AV_TYPE_NET_WORM = 16,
    ZSDK_AV_TYPE_P2P_WORM = 17,
    ZSDK_AV_TYPE_PROXY = 18,
    ZSDK_AV_TYPE_PASSWORD_STEALER = 19,
    ZSDK_AV_TYPE_REMOTE = 20,
    ZSDK_AV_TYPE_RISK = 21,
    ZSDK_AV_TYPE_SPYWARE = 22,
    ZSDK_AV_TYPE_TOOL = 23,
    ZSDK_AV_TYPE_TROJAN = 24,
    ZSDK_AV_TYPE_HIDDEN_PROCESS = 25,
    ZSDK_AV_TYPE_INJECTED_CODE = 26,
    ZSDK_AV_TYPE_PACKER = 27
};

enum ZSDKAVAccuracy {
    ZSDK_AV_ACCURACY_NONE = 0,
    ZSDK_AV_ACCURACY_EXACT = 1,
    ZSDK_AV_ACCURACY_HEURISTIC = 2,
    ZSDK_AV_ACCURACY_NEW_OR_MODIFIED = 3,
    ZSDK_AV_ACCURACY_LOW = 4
};

/* Scans a stream, or with a NULL stream the file `name`. A clean object gives an empty list. */
ZSDKAVScanResultList* ZSDKMain_ClassifyObject(ZSDKMain* engine, ZSDKStream* stream, const char* name);
/* 1 when the definitions were updated or are current, else 0. While another engine holds the folder's installation
   lock, it waits for that at most 30 seconds, and as much again for a check of its own that was under way. */
int32_t ZSDKMain_UpdateAVDefFile(ZSDKMain* engine);
/* "" while anti-virus is off. `selector` is passed on to the anti-virus library. */
zsdkstring ZSDKMain_GetAVSdkVersion(ZSDKMain* engine);
zsdkstring ZSDKMain_GetAVScanEngineVersion(ZSDKMain* engine);
zsdkstring ZSDKMain_GetAVDefFileVersion(ZSDKMain* engine, int32_t selector);

/* These two families carry no reference. Close destroys a list that came from ZSDKMain_ClassifyObject, with its
 * detections; on a detection, or on a list borrowed from a message's result, it does nothing. */
int32_t ZSDKAVScanResultList_GetCount(ZSDKAVScanResultList* list);
/* Valid while the list lives. NULL, which is no failure, when the index is out of range. */
ZSDKAVScanResult* ZSDKAVScanResultList_GetAt(ZSDKAVScanResultList* list, int32_t index);
int32_t ZSDKAVScanResultList_Close(ZSDKAVScanResultList* list);

/* A ZSDKAVResult, a ZSDKAVDetectionType and a ZSDKAVAccuracy. */
int32_t ZSDKAVScanResult_GetResult(ZSDKAVScanResult* detection);
int32_t ZSDKAVScanResult_GetDetectionType(ZSDKAVScanResult* detection);
int32_t ZSDKAVScanResult_GetDetectionAccuracy(ZSDKAVScanResult* detection);
zsdkstring ZSDKAVScanResult_GetDetectionName(ZSDKAVScanResult* detection);
int32_t ZSDKAVScanResult_Close(ZSDKAVScanResult* detection);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
