// tags: reads or writes an M4A file's seven tags.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "platform/code_page.h"
#include "tags/tag_record.h"

namespace lumo::tool {
namespace {

const TagField* FieldNamed(const std::string& name) {
  for (const TagField& field : kTagFields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// Without --set prints "field=value" for the seven fields; with --set
// FIELD=VALUE (repeatable) changes those fields and writes the file, the
// others keeping their stored items byte for byte. Texts are in the
// locale's code page; a longer value is cut to its field (and said so).
// Status 1 when the file is not an M4A file, 3 when it cannot be written.
int RunTags(const Args& args) {
  if (args.empty()) return Usage("tags");
  TagRecord record;
  if (ReadTags(args[0], &record) != 0) return Fail(args[0] + ": not an M4A file", 1);
  if (args.size() == 1) {
    for (const TagField& field : kTagFields) {
      std::printf("%s=%s\n", field.name, TextForLocale(record.*field.member).c_str());
    }
    return 0;
  }
  TagFieldMask changed = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    if (!args.IsOption(i) || args[i] != "--set" || i + 1 == args.size()) return Usage("tags");
    const std::string& pair = args[++i];
    size_t equals = pair.find('=');
    const TagField* field =
        equals == std::string::npos ? nullptr : FieldNamed(pair.substr(0, equals));
    if (field == nullptr) return Fail("unknown field in " + pair, 2);
    std::string value = TextFromLocale(pair.substr(equals + 1));
    changed |= 1u << (field - kTagFields);
    record.*field->member = CutToLimit(value, field->capacity - 1, AnsiCodePage());
    if ((record.*field->member).size() < value.size()) {
      std::fprintf(stderr, "lumo-tool: %s cut to %zu characters\n", field->name,
                   field->capacity - 1);
    }
  }
  std::string why;
  if (WriteTagFields(args[0], record, changed, &why) != 0) {
    return Fail(args[0] + ": cannot write the tags: " + why);
  }
  return 0;
}

ToolCommand tags{"tags", "FILE [--set FIELD=VALUE]...",
                 "print the seven tags, or set some (title artist composer comment year album "
                 "genre)",
                 &RunTags};

}  // namespace
}  // namespace lumo::tool
