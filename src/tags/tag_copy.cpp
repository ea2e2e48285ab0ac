#include "tags/tag_copy.h"

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/tpropertymap.h>

namespace lumo {

namespace {

// The copied tags by their TagLib property names; for MP4 files TagLib
// maps them to the items ©nam, ©ART, ©wrt, ©cmt, ©day, ©alb and ©gen.
const char* const kCopiedProperties[] = {"TITLE", "ARTIST", "COMPOSER", "COMMENT",
                                         "DATE",  "ALBUM",  "GENRE"};

}  // namespace

int CopyTags(const std::string& source, const std::string& target) {
  TagLib::FileRef from(source.c_str(), false);
  if (from.isNull() || !from.file()->isValid()) return -1;
  TagLib::MP4::File to(target.c_str(), false);
  if (!to.isValid()) return -1;
  TagLib::PropertyMap found = from.file()->properties();
  TagLib::PropertyMap copied = to.properties();
  bool any = false;
  for (const char* name : kCopiedProperties) {
    auto item = found.find(name);
    if (item == found.end() || item->second.isEmpty()) continue;
    copied.replace(name, item->second);
    any = true;
  }
  if (!any) return 0;
  to.setProperties(copied);
  return to.save() ? 0 : -1;
}

}  // namespace lumo
