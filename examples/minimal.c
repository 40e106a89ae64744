/*
 * Usage: minimal CONFIGURATION URL
 * Prints the categories of one URL, for instance: minimal "ServerAddress=center.example.net" http://news.example/
 * Exits with 0 when the URL has categories, 1 when it has none or the call failed, 2 on a wrong command line.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vornsdk/zsdk.h>

/* By default a URL that is not cached is answered at once, with no category, while the Center is asked in the
 * background for the next caller; a program that asks once must wait for the Center's answer instead. The first of
 * two equal keys wins, so a configuration that names the mode keeps its own. */
static const char wait_for_the_center[] = ";WebSecZeroLatencyMode=0";

static void print_error(void) {
    zsdkstring text = ZSDKException_GetErrorDescription();
    fprintf(stderr, "error %d: %s\n", (int)ZSDKException_GetErrorCode(), text ? zsdkstring_getstring(text) : "");
    zsdkstring_close(text);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "Usage: %s CONFIGURATION URL\n", argv[0]);
        return 2;
    }
    char* configuration = malloc(strlen(argv[1]) + sizeof wait_for_the_center);
    if (!configuration) return 1;
    strcat(strcpy(configuration, argv[1]), wait_for_the_center);

    ZSDKMain* engine = ZSDKMain_Create(configuration);
    free(configuration);
    ZSDKUrlCat* result = engine ? ZSDKMain_ClassifyUrl(engine, argv[2]) : NULL;

    const uint16_t* categories;
    uint16_t count = 0;
    if (result) ZSDKUrlCat_GetCategories(result, &categories, &count);
    for (int i = 0; i < count; ++i) printf("category %d\n", categories[i]);
    if (!result) print_error();

    ZSDKUrlCat_Close(result);
    ZSDKMain_Close(engine);
    return count > 0 ? 0 : 1;
}
