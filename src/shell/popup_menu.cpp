#include "shell/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "platform/qt/shown_qstring.h"

namespace lumo {

namespace {

// Add's mark for an item that is a command, not an on/off setting.
constexpr int kCommand = -1;
// The property that keeps an item's own text (shown converted in
// traditional mode).
constexpr const char* kOwnText = "ownText";

// The commands on the list row under the menu's position.
constexpr int kRowCommands[] = {menu::kPlay, menu::kDelete, menu::kSaveAsWav, menu::kEditTags,
                                menu::kRemoveLyrics};

}  // namespace

PopupMenu::PopupMenu(std::function<void(int)> chosen) : chosen_(std::move(chosen)) {}

void PopupMenu::Build() {
  if (menu_) return;
  menu_ = std::make_unique<QMenu>();
  QMenu* m = menu_.get();
  Add(m, menu::kAlwaysOnTop, "窗口置顶", true);
  Add(m, menu::kPlay, "播放", kCommand);
  Add(m, menu::kDelete, "删除", kCommand);
  QMenu* output = AddMenu(m, "输出位置");
  Add(output, menu::kOutputBesideSource, "同源文件", true);
  Add(output, menu::kOutputUserFolder, "用户自定义", false);
  QMenu* mute = AddMenu(m, "静音");
  Add(mute, menu::kMuteOff, "关", true);
  Add(mute, menu::kMuteOn, "开", false);
  QMenu* equalizer = AddMenu(m, "均衡器");
  Add(equalizer, menu::kEqualizerOff, "关", true);
  Add(equalizer, menu::kEqualizerOn, "开", false);
  QMenu* loudness = AddMenu(m, "音量均衡");
  Add(loudness, menu::kReplayGainOff, "关", false);
  Add(loudness, menu::kReplayGainTrack, "按曲目", true);
  Add(loudness, menu::kReplayGainAlbum, "按专辑", false);
  QMenu* quality = AddMenu(m, "压缩品质");
  Add(quality, menu::kBitrateItems[0], "一般品质 (16k bps)", false);
  Add(quality, menu::kBitrateItems[1], "娱乐品质 (24k bps)", false);
  Add(quality, menu::kBitrateItems[2], "较高品质 (32k bps)", false);
  Add(quality, menu::kBitrateItems[3], "接近 CD 品质 (48k bps)", true);
  Add(quality, menu::kBitrateItems[4], "CD 品质 (64k bps)", false);
  QMenu* mode = AddMenu(m, "播放方式");
  Add(mode, menu::kModeNormal, "一般", false);
  Add(mode, menu::kModeListRepeat, "列表循环", true);
  Add(mode, menu::kModeSingleRepeat, "单曲循环", false);
  Add(mode, menu::kModeShuffle, "随机", false);
  QMenu* rows = AddMenu(m, "列表显示");
  Add(rows, menu::kListTitlesTags, "标题", true);
  Add(rows, menu::kListTitlesFileName, "文件名", false);
  QMenu* script = AddMenu(m, "简繁");
  Add(script, menu::kTextModeSimplified, "简体", false);
  Add(script, menu::kTextModeTraditional, "繁體", false);
  Add(script, menu::kTextModeAuto, "自动", true);
  Add(m, menu::kSaveAsWav, "另存为 wav", kCommand);
  Add(m, menu::kEditTags, "编辑标记", kCommand);
  Add(m, menu::kRemoveLyrics, "移除歌词", kCommand);
  Add(m, menu::kLyricTranslations, "显示歌词翻译", true);
  Add(m, menu::kOnlineLyricSearch, "在线搜索歌词", true);
  m->addSeparator();
  Add(m, menu::kQuit, "退出", kCommand);
  for (const auto& [id, checked] : laterChecks_) SetChecked(id, checked);
  for (const auto& [id, text] : laterTexts_) SetText(id, text);
  laterChecks_.clear();
  laterTexts_.clear();
}

QMenu* PopupMenu::menu() {
  Build();
  return menu_.get();
}

PopupMenu::~PopupMenu() = default;

QMenu* PopupMenu::AddMenu(QMenu* parent, const char* utf8Title) {
  QMenu* submenu = parent->addMenu(QString());
  Title(submenu->menuAction(), QString::fromUtf8(utf8Title));
  return submenu;
}

// Keeps the item's own text and shows it in the mode's script.
void PopupMenu::Title(QAction* action, const QString& text) {
  action->setProperty(kOwnText, text);
  action->setText(ShownQString(text));
}

void PopupMenu::Retitle() {
  if (!menu_) return;
  for (QAction* action : menu_->findChildren<QAction*>()) {
    const QVariant own = action->property(kOwnText);
    if (own.isValid()) action->setText(ShownQString(own.toString()));
  }
}

QAction* PopupMenu::Add(QMenu* parent, int id, const char* utf8Text, int mark) {
  QAction* action = parent->addAction(QString());
  Title(action, QString::fromUtf8(utf8Text));
  // Only the settings carry a mark; the commands show none.
  action->setCheckable(mark != kCommand);
  action->setChecked(mark == 1);
  action->setData(id);
  // Qt flips a checkable item's mark when it is chosen; the command sets
  // the marks itself, so the flip is undone before the command runs.
  connect(action, &QAction::triggered, this, [this, action, id](bool nowChecked) {
    action->setChecked(!nowChecked);
    if (chosen_) chosen_(id);
  });
  actions_[id] = action;
  return action;
}

QAction* PopupMenu::Action(int id) {
  Build();
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void PopupMenu::SetChecked(int id, bool checked) {
  if (!menu_) {
    laterChecks_[id] = checked;
  } else if (QAction* a = Action(id)) {
    a->setChecked(checked);
  }
}

bool PopupMenu::IsChecked(int id) {
  QAction* a = Action(id);
  return a && a->isChecked();
}

void PopupMenu::SetText(int id, const QString& text) {
  if (!menu_) {
    laterTexts_[id] = text;
  } else if (QAction* a = Action(id)) {
    Title(a, text);
  }
}

QString PopupMenu::Text(int id) {
  QAction* a = Action(id);
  return a ? a->property(kOwnText).toString() : QString();
}

void PopupMenu::Popup(const QPoint& globalPos, bool listCommands) {
  Build();
  Close();
  for (int id : kRowCommands) actions_[id]->setVisible(listCommands);
  menu_->popup(globalPos);
}

void PopupMenu::Close() {
  if (menu_ && menu_->isVisible()) menu_->close();
}

bool PopupMenu::IsOpen() const { return menu_ && menu_->isVisible(); }

}  // namespace lumo
