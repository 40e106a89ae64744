/* What a scanning library exports, and the codes that the engine uses with it. Results are 0 for success. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Names a scan context. Calls on different ones may run at the same time. */
typedef uint32_t VseHandle;

enum VseResult {
    VSE_OK = 0,
    VSE_NOT_INITIALISED = -4 /* from vseGlobalRelease; any other negative result means "still busy" */
};

/* The first two arguments of vseInit, whose meaning is the library's. */
enum { VSE_INIT_RESERVED = 0, VSE_INIT_INTERFACE = 14 };

/* Raised on the scanning thread, inside vseExec. The callback returns 0. */
enum VseEvent { VSE_EVENT_DETECTION = 16, VSE_EVENT_END_OF_OBJECT = 32, VSE_EVENT_OTHER = 64 };
typedef int32_t (*VseCallback)(VseHandle handle, uint32_t event, void* userContext);

/* For vseGet. A number takes 4 bytes, and a text ends in NUL. */
enum VseQuery {
    VSE_GET_SDK_VERSION = 1,    /* packed into 8, 8 and 16 bits */
    VSE_GET_ENGINE_VERSION = 2, /* likewise */
    VSE_GET_DEFINITION_VERSION = 3,
    VSE_GET_SCAN_STATUS = 5,
    VSE_GET_DIGEST = 8, /* 16 bytes, with the parameter VSE_DIGEST_MD5 */
    VSE_GET_DETECTION_TYPE = 15,
    VSE_GET_DETECTION_ACCURACY = 16,
    VSE_GET_DETECTION_NAME = 17,
    VSE_GET_ARCHIVE_NAME = 20,
    VSE_GET_OBJECT_NAME = 21
};
#define VSE_DIGEST_MD5 0x10000001u
/* Added to the code of a text, asks for the size of the buffer that it needs, in 8 bytes. */
#define VSE_GET_SIZE_OF 0x80000000u

/* For vseSet. Every value takes 4 bytes. */
enum VseOption {
    VSE_SET_ACTION = 4,
    VSE_SET_SCAN_MODE = 6,
    VSE_SET_LIMIT = 7, /* the parameter says which */
    VSE_SET_EVENTS = 9
};
enum { VSE_ACTION_NONE = 0, VSE_LIMIT_MEMORY = 6 };

/* For vseExec. A scan has failed when its result is negative. */
enum VseCommand {
    VSE_EXEC_SCAN_BUFFER = 6, /* the object's name, the data, a pointer to its uint64_t length */
    VSE_EXEC_SCAN_FILE = 9,   /* the path, an open descriptor as an intptr_t, NULL */
    VSE_EXEC_MERGE = 14       /* the path of the incremental main file, NULL, that of the secondary one */
};

int32_t vseGlobalInit(void* reserved);
int32_t vseGlobalRelease(void);
int32_t vseInit(uint32_t reserved, uint32_t interfaceVersion, const char* definitionFolder, VseCallback callback,
                void* userContext, VseHandle* handle);
int32_t vseRelease(VseHandle handle);
int32_t vseGet(VseHandle handle, uint32_t code, uint32_t parameter, void* buffer, uint64_t size);
int32_t vseSet(VseHandle handle, uint32_t code, uint32_t parameter, const void* value, uint64_t size);
int32_t vseExec(VseHandle handle, uint32_t code, const char* name, const void* first, const void* second);

#ifdef __cplusplus
}
#endif
