// FFmpeg's functions, loaded when the first movie opens: linked into the
// program, its libraries and the hundred they pull in would cost every
// start-up about 20 ms, movie or not.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace tovrel {

// Each library (by the major version of the headers we build against) and the
// functions taken from it.
// clang-format off
#define TOVREL_FFMPEG_LIBRARIES(LIB, FN)                                                           \
    LIB(avutil, LIBAVUTIL_VERSION_MAJOR)                                                           \
        FN(av_malloc) FN(av_freep) FN(av_strerror) FN(av_dict_set) FN(av_dict_free)                \
        FN(av_frame_alloc) FN(av_frame_free) FN(av_rescale_q)                                      \
    LIB(swresample, LIBSWRESAMPLE_VERSION_MAJOR)                                                   \
        FN(swr_alloc_set_opts2) FN(swr_init) FN(swr_get_out_samples) FN(swr_convert) FN(swr_free) \
    LIB(swscale, LIBSWSCALE_VERSION_MAJOR)                                                         \
        FN(sws_getCachedContext) FN(sws_scale) FN(sws_freeContext)                                 \
    LIB(avcodec, LIBAVCODEC_VERSION_MAJOR)                                                         \
        FN(avcodec_alloc_context3) FN(avcodec_free_context) FN(avcodec_parameters_to_context)      \
        FN(avcodec_open2) FN(avcodec_send_packet) FN(avcodec_receive_frame)                        \
        FN(avcodec_flush_buffers) FN(av_packet_alloc) FN(av_packet_free) FN(av_packet_unref)       \
    LIB(avformat, LIBAVFORMAT_VERSION_MAJOR)                                                       \
        FN(avio_alloc_context) FN(avio_context_free) FN(avformat_alloc_context)                    \
        FN(avformat_open_input) FN(avformat_find_stream_info) FN(avformat_close_input)             \
        FN(av_find_best_stream) FN(av_read_frame) FN(av_seek_frame)
// clang-format on

struct FfmpegLibrary {
#define TOVREL_FFMPEG_NO_LIBRARY(name, major)
#define TOVREL_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    TOVREL_FFMPEG_LIBRARIES(TOVREL_FFMPEG_NO_LIBRARY, TOVREL_FFMPEG_POINTER)
#undef TOVREL_FFMPEG_POINTER
#undef TOVREL_FFMPEG_NO_LIBRARY
};

// The functions, loaded on the first call and kept for the life of the
// process (the loader's own state is process-wide); null with error set when
// a library or a function is missing.
const FfmpegLibrary* ffmpeg_library(std::string& error);

} // namespace tovrel
