#pragma once
// Tag access: the seven descriptive tags of an M4A file as a record of
// fixed-capacity texts in the ANSI code page, read from and written to the
// file's iTunes metadata items. With UTF-8 texts (the player's) a field's
// capacity counts characters; in a double-byte code page, bytes.
//
// In the file the items are UTF-8: reading converts them to the ANSI code
// page, and item bytes that are not valid UTF-8 are taken as already in
// that code page (older writers stored them so); writing converts back to
// UTF-8. A text longer than its field is cut at a character boundary
// (CutToLimit).
#include <cstddef>
#include <string>

namespace lumo {

struct TagRecord {
  std::string title;     // at most 40 characters (bytes in a double-byte code page)
  std::string artist;    // at most 40 characters (bytes in a double-byte code page)
  std::string composer;  // at most 40 characters (bytes in a double-byte code page)
  std::string comment;   // at most 40 characters (bytes in a double-byte code page)
  std::string year;      // at most 4 characters
  std::string album;     // at most 40 characters (bytes in a double-byte code page)
  std::string genre;     // at most 40 characters (bytes in a double-byte code page)

  void Clear() { *this = TagRecord(); }
};

// Capacities of the fields, their terminating NUL included.
inline constexpr size_t kTagTextCapacity = 41;
inline constexpr size_t kTagYearCapacity = 5;

// One field of the record: its name (as lumo-tool spells it), member,
// capacity and MP4 item key (Latin-1 bytes, "\251nam" for "©nam").
struct TagField {
  const char* name;
  std::string TagRecord::*member;
  size_t capacity;
  const char* item;
};
inline constexpr int kTagFieldCount = 7;
extern const TagField kTagFields[kTagFieldCount];

// Fills the fields present in the file; absent ones keep their content, so
// callers clear the record first. 0 when the file was opened as an MP4
// file, -1 otherwise (record untouched).
int ReadTags(const std::string& path, TagRecord* record);
// As ReadTags, but every text whole as the file stores it (not cut to its
// field's capacity): what the tag editor shows.
int ReadWholeTags(const std::string& path, TagRecord* record);

// A set of fields: bit i stands for kTagFields[i].
using TagFieldMask = unsigned;
inline constexpr TagFieldMask kAllTagFields = (1u << kTagFieldCount) - 1;

// Stores every field, an empty one by removing its item (so no old value
// survives). Genre goes to the "©gen" text item, replacing a numeric
// "gnre". Every other item and atom keeps its bytes, and the audio data is
// copied unchanged. The new file is written beside the song and renamed
// over it: the song is never left half-written, and a reader that has it
// open keeps reading the old bytes. 0 when the file was rewritten, -1 when
// it is not an MP4 file or could not be written (the song untouched).
int WriteTags(const std::string& path, const TagRecord& record);
// As WriteTags, but stores only the fields in `fields`, each text as given
// (not cut: the caller decided its length); the items of the other fields
// keep their bytes. On failure `why` (when given) receives the reason in
// the ANSI code page.
int WriteTagFields(const std::string& path, const TagRecord& record, TagFieldMask fields,
                   std::string* why = nullptr);

// The raw bytes of the file's lyrics item ("©lyr"), as stored (UTF-8 in
// files of today's writers). 0 when the file is an MP4 file with such an
// item, -1 otherwise (`bytes` untouched).
int ReadLyricsTag(const std::string& path, std::string* bytes);

}  // namespace lumo
