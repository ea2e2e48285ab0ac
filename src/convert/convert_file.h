#pragma once
// One conversion: the source is decoded by "ffmpeg" into a 16-bit stereo
// WAV stream (at a rate the encoder takes) that "fdkaac" encodes as it
// arrives, as HE-AAC v2 ("-p 29"), into a temporary M4A file; no decoded
// copy of the song is ever on disk. The source's tags are copied into the
// M4A file, and it is renamed to the job's target. A source that is
// already such a WAV file goes to the encoder as it is.
//
// The programs are found beside the executable, then on PATH. Nothing the
// user has is ever replaced or deleted: the temporary files have names of
// their own, are removed whatever happens, and the target is only created
// (never overwritten) once the encoder has succeeded.
#include <atomic>
#include <functional>
#include <string>

#include "convert/conversion_queue.h"

namespace lumo {

inline constexpr const char* kDecoderProgram = "ffmpeg";
inline constexpr const char* kEncoderProgram = "fdkaac";

// The two programs' argument lists: the decoder writes its WAV stream on
// its standard output; the encoder reads `wav`, or its standard input when
// `wav` is empty.
std::vector<std::string> DecoderArguments(const std::string& program, const std::string& source);
std::vector<std::string> EncoderArguments(const std::string& program, int bitrate,
                                          const std::string& wav, const std::string& m4a);

// Runs the job on the calling thread, writing its percent 0..100 into
// *progress (optional; written on this and the programs' reader threads,
// read by any): from 0 up to 99 as the decoder's time advances (from 5 as
// the encoder reports, for a WAV file it takes as it is), 100 once the
// target is there. 1 when
// the target was written; 0 when a step failed (*error, optional, says
// which), and then no file of the job remains. When `cancel` (optional)
// becomes true, the running program is ended at once and the job fails
// with kCancelledError: its temporary files are removed, no target is
// written, the source is untouched. `watch` (optional) is called with
// the percent after every step that may have changed it, on the thread
// that made the step.
int ConvertFile(const ConversionJob& job, std::string* error = nullptr,
                const std::atomic<bool>* cancel = nullptr,
                const std::function<void(float)>& watch = nullptr,
                std::atomic<float>* progress = nullptr);

}  // namespace lumo
