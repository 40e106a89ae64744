/*
 * A small host: starts an engine, hands it what the command line names, and prints the verdicts.
 *
 *     host "ServerAddress=center.example;Port=80" --mail message.eml --ip 192.0.2.25
 */
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vornsdk/zsdk.h>

/* Prints this thread's error record. Returns false, for the caller to pass on. */
static bool report_failure(const char* what) {
    zsdkstring description = ZSDKException_GetErrorDescription();
    fprintf(stderr, "%s: %s (type %d, code %d)\n", what, zsdkstring_getstring(description), ZSDKException_GetType(),
            ZSDKException_GetErrorCode());
    zsdkstring_close(description);
    return false;
}

/* Prints a text that the engine returned, and frees it. */
static bool print_text(const char* kind, const char* subject, zsdkstring text) {
    if (!text) return report_failure(subject);
    printf("%-8s %-34s %s\n", kind, subject, zsdkstring_getstring(text));
    zsdkstring_close(text);
    return true;
}

static bool log_in(ZSDKMain* engine) {
    if (ZSDKMain_Authenticate(engine) != 0) return report_failure("login");
    return print_text("engine", "logged in", ZSDKMain_GetVersion(engine));
}

static bool rate_address(ZSDKMain* engine, const char* address) {
    return print_text("address", address, ZSDKMain_ClassifyIP(engine, address));
}

static int32_t read_file(void* file, void* buffer, int32_t capacity, int32_t* count) {
    *count = (int32_t)fread(buffer, 1, (size_t)capacity, file);
    if (ferror(file)) *count = -1;
    return 0;
}

static int32_t seek_file(void* file, int32_t position) { return fseek(file, position, SEEK_SET); }

static int32_t get_file_size(void* file) {
    const long position = ftell(file);
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fseek(file, position, SEEK_SET);
    return (int32_t)size;
}

/* The file must stay open for as long as the message does. */
static ZSDKMessage* create_message(ZSDKMain* engine, FILE* file) {
    ZSDKStream* stream = ZSDKStream_Create();
    ZSDKStream_SetContext(stream, file);
    ZSDKStream_SetReadCallback(stream, read_file);
    ZSDKStream_SetSeekCallback(stream, seek_file);
    ZSDKStream_SetGetSizeCallback(stream, get_file_size);

    ZSDKMessage* message = ZSDKMain_CreateMessage(engine);
    ZSDKMessage_SetStream(message, stream);
    ZSDKStream_Close(stream);
    return message;
}

static void print_verdict(const char* path, ZSDKClass* result) {
    static const char* const names[] = {"not spam", "unknown", "suspected", "bulk", "confirmed spam", "valid bulk"};
    const int32_t spam_class = ZSDKClass_GetClass(result);
    const bool has_name = spam_class >= ZSDK_CLASS_NON_SPAM && spam_class <= ZSDK_CLASS_VALID_BULK;
    printf("%-8s %-34s %s, score %.1f\n", "message", path, has_name ? names[spam_class] : "other",
           ZSDKClass_GetScore(result));

    zsdkstring rules = ZSDKClass_GetRules(result);
    if (rules && *zsdkstring_getstring(rules)) printf("%-10s rules: %s\n", "", zsdkstring_getstring(rules));
    zsdkstring_close(rules);
    zsdkstring reference = ZSDKClass_GetRefId(result);
    if (reference) printf("%-10s reference: %s\n", "", zsdkstring_getstring(reference));
    zsdkstring_close(reference);
}

static bool classify_message(ZSDKMain* engine, const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        perror(path);
        return false;
    }
    ZSDKMessage* message = create_message(engine, file);
    ZSDKClass* result = ZSDKMain_ClassifyMessage(engine, message, 0);
    ZSDKMessage_Close(message);
    fclose(file);
    if (!result) return report_failure(path);

    print_verdict(path, result);
    ZSDKClass_Close(result);
    return true;
}

/* A scan that fails gives no list, so an empty one always means "clean". */
static bool scan_file(ZSDKMain* engine, const char* path) {
    ZSDKAVScanResultList* detections = ZSDKMain_ClassifyObject(engine, NULL, path);
    if (!detections) return report_failure(path);

    const int32_t count = ZSDKAVScanResultList_GetCount(detections);
    if (count == 0) printf("%-8s %-34s clean\n", "file", path);
    for (int32_t i = 0; i < count; ++i) {
        print_text("virus", path, ZSDKAVScanResult_GetDetectionName(ZSDKAVScanResultList_GetAt(detections, i)));
    }
    ZSDKAVScanResultList_Close(detections);
    return true;
}

static void print_category(ZSDKUrlCatList* names, int32_t category) {
    zsdkstring name, description;
    if (!names || ZSDKUrlCatList_Get(names, category, &name, &description) != 0) {
        printf("%d", category);
        return;
    }
    fputs(zsdkstring_getstring(name), stdout);
    zsdkstring_close(name);
    zsdkstring_close(description);
}

/* Prints the categories of a result by name, where `names` has one, and closes both. */
static bool print_categories(const char* kind, const char* url, ZSDKUrlCat* result, ZSDKUrlCatList* names) {
    const uint16_t* categories;
    uint16_t count;
    ZSDKUrlCat_GetCategories(result, &categories, &count);
    printf("%-8s %-34s ", kind, url);
    for (int i = 0; i < count; ++i) {
        if (i > 0) fputs(", ", stdout);
        print_category(names, categories[i]);
    }
    puts(count > 0 ? "" : "none");
    ZSDKUrlCatList_Close(names);
    ZSDKUrlCat_Close(result);
    return true;
}

static bool classify_url(ZSDKMain* engine, const char* url) {
    ZSDKUrlCat* result = ZSDKMain_ClassifyUrl(engine, url);
    if (!result) return report_failure(url);
    return print_categories("url", url, result, ZSDKMain_GetWebSecCatList(engine));
}

static const struct Command {
    const char* option;
    const char* argument;
    bool (*run)(ZSDKMain* engine, const char* argument);
} commands[] = {
    {"--mail", "FILE", classify_message},
    {"--ip", "ADDRESS", rate_address},
    {"--scan", "FILE", scan_file},
    {"--url", "URL", classify_url},
};

enum { command_count = sizeof commands / sizeof commands[0] };

static bool print_usage(void) {
    fputs("usage: host CONFIGURATION", stderr);
    for (int i = 0; i < command_count; ++i) fprintf(stderr, " [%s %s]", commands[i].option, commands[i].argument);
    fputs("...\n", stderr);
    return false;
}

static bool run_command(ZSDKMain* engine, const char* option, const char* argument) {
    for (int i = 0; i < command_count; ++i) {
        if (strcmp(option, commands[i].option) == 0) return commands[i].run(engine, argument);
    }
    return print_usage();
}

/* By default a URL that is not cached is answered at once as "unknown", while the Center is asked in the background
 * for later callers. A run this short asks once, so it waits for the answer. The first of two equal keys wins: a
 * configuration that names the mode keeps its own. */
static const char wait_for_the_center[] = ";WebSecZeroLatencyMode=0";

static ZSDKMain* create_engine(const char* configuration) {
    char* text = malloc(strlen(configuration) + sizeof wait_for_the_center);
    if (!text) return NULL;
    ZSDKMain* engine = ZSDKMain_Create(strcat(strcpy(text, configuration), wait_for_the_center));
    free(text);
    return engine;
}

static bool run(int argc, char** argv) {
    if (argc % 2 != 0) return print_usage();
    ZSDKMain* engine = create_engine(argv[1]);
    if (!engine) return report_failure("start-up");

    bool ok = log_in(engine);
    /* A gateway leaves this to the background thread. A run this short would be over before the rules came. */
    if (ok) ZSDKMain_SynchronizePatterns(engine);
    for (int i = 2; ok && i < argc; i += 2) ok = run_command(engine, argv[i], argv[i + 1]);
    ZSDKMain_Close(engine);
    return ok;
}

int main(int argc, char** argv) { return run(argc, argv) ? EXIT_SUCCESS : EXIT_FAILURE; }
