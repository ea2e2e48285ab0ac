#include "platform/mpris_player.h"

namespace lumo {

const std::vector<std::string>& PlayerMimeTypes() {
  // M4A first, then the types of the open dialog's "Encoded" extensions
  // (wav ape cue 3gp ac3 aac mp3 mp4 mpg avi ogg flv voc snd mpc mov aiff
  // flac vob au amr rmvb ram rm ra asf wma wmv).
  static const std::vector<std::string> types = {
      "audio/mp4",
      "audio/x-m4a",
      "audio/x-wav",
      "audio/x-ape",
      "application/x-cue",
      "video/3gpp",
      "audio/ac3",
      "audio/aac",
      "audio/mpeg",
      "video/mp4",
      "video/mpeg",
      "video/x-msvideo",
      "audio/ogg",
      "audio/x-vorbis+ogg",
      "video/ogg",
      "video/x-flv",
      "audio/x-voc",
      "audio/basic",
      "audio/x-musepack",
      "video/quicktime",
      "audio/x-aiff",
      "audio/flac",
      "audio/AMR",
      "application/vnd.rn-realmedia",
      "audio/x-pn-realaudio",
      "video/x-ms-asf",
      "audio/x-ms-wma",
      "video/x-ms-wmv",
  };
  return types;
}

}  // namespace lumo
