// FFmpeg's encoder writing one still frame, as an image writer would: one context per call, then the
// packet written out. The peer of the still-writer benchmarks.
#pragma once

#include <QFile>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstdio>

namespace pellixbench {

inline bool ffmpegStillFrame(AVCodecID id, AVFrame const* frame, QString const& path)
{
    AVCodec const* codec = avcodec_find_encoder(id);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return false;
    context->width = frame->width;
    context->height = frame->height;
    context->pix_fmt = AVPixelFormat(frame->format);
    context->time_base = AVRational{1, 24};
    context->thread_count = 1;
    if (id == AV_CODEC_ID_MJPEG) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * 2;
    }
    bool ok = avcodec_open2(context, codec, nullptr) == 0 && avcodec_send_frame(context, frame) == 0;
    AVPacket* packet = av_packet_alloc();
    ok = ok && avcodec_receive_packet(context, packet) == 0;
    if (ok) {
        std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
        ok = file &&
             std::fwrite(packet->data, 1, std::size_t(packet->size), file) == std::size_t(packet->size);
        ok = file && std::fclose(file) == 0 && ok;
    }
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return ok;
}

} // namespace pellixbench
