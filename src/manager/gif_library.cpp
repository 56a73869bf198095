// giflib writes cropped animated pictures only: it is opened by its first call, not
// linked, so a start never loads it.
#include "platform/lazy_library.h"

#include <gif_lib.h>

namespace {

// One handle is shared by the forwarders below, so they all resolve against the same library.
LazyLibrary g_gif{WVN_SONAME_GIF};

} // namespace

// Each use takes the library, the return type, the function's name, its parameters and the bare
// arguments to pass on. The parameter list must match gif_lib.h, and the argument list must repeat
// it in the same order. The functions keep giflib's own names, so WvnImageCrop_c::encodeGif()
// includes gif_lib.h and calls them as if giflib were linked. A further giflib function that the
// program starts to call needs its own use here, or the linker finds no definition for it.
WVN_FORWARD(g_gif, GifFileType *, EGifOpen, (void *user, OutputFunc write, int *error), (user, write, error))
WVN_FORWARD(g_gif, int, EGifCloseFile, (GifFileType * gif, int *error), (gif, error))
WVN_FORWARD(g_gif, void, EGifSetGifVersion, (GifFileType * gif, const bool gif89), (gif, gif89))
WVN_FORWARD(g_gif, int, EGifPutScreenDesc,
            (GifFileType * gif, const int width, const int height, const int colorRes, const int background,
             const ColorMapObject *map),
            (gif, width, height, colorRes, background, map))
WVN_FORWARD(g_gif, int, EGifPutImageDesc,
            (GifFileType * gif, const int left, const int top, const int width, const int height, const bool interlace,
             const ColorMapObject *map),
            (gif, left, top, width, height, interlace, map))
WVN_FORWARD(g_gif, int, EGifPutLine, (GifFileType * gif, GifPixelType *line, int length), (gif, line, length))
WVN_FORWARD(g_gif, int, EGifPutExtensionLeader, (GifFileType * gif, const int code), (gif, code))
WVN_FORWARD(g_gif, int, EGifPutExtensionBlock, (GifFileType * gif, const int length, const void *data),
            (gif, length, data))
WVN_FORWARD(g_gif, int, EGifPutExtensionTrailer, (GifFileType * gif), (gif))
WVN_FORWARD(g_gif, int, EGifPutExtension, (GifFileType * gif, const int code, const int length, const void *data),
            (gif, code, length, data))
WVN_FORWARD(g_gif, size_t, EGifGCBToExtension, (const GraphicsControlBlock *gcb, GifByteType *extension),
            (gcb, extension))
WVN_FORWARD(g_gif, const char *, GifErrorString, (int code), (code))
WVN_FORWARD(g_gif, ColorMapObject *, GifMakeMapObject, (int count, const GifColorType *colors), (count, colors))
WVN_FORWARD(g_gif, void, GifFreeMapObject, (ColorMapObject * map), (map))
