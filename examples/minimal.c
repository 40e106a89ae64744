/* Usage: minimal CONFIGURATION URL */
#include <stdio.h>
#include <vornsdk/zsdk.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    ZSDKMain* engine = ZSDKMain_Create(argv[1]);
    ZSDKUrlCat* result = engine ? ZSDKMain_ClassifyUrl(engine, argv[2]) : NULL;

    const uint16_t* categories;
    uint16_t count = 0;
    if (result) ZSDKUrlCat_GetCategories(result, &categories, &count);
    for (int i = 0; i < count; ++i) printf("category %d\n", categories[i]);
    if (!result) fprintf(stderr, "error %d\n", ZSDKException_GetErrorCode());

    ZSDKUrlCat_Close(result);
    ZSDKMain_Close(engine);
    return count > 0 ? 0 : 1;
}
