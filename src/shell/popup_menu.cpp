/*
 * Builds the Qt menu from the shared item table the first time it is needed and keeps a map from
 * command id to action, through which later calls reach an item whatever submenu it sits in. Marks
 * and texts set before that wait in two maps. Each action carries its unconverted text as a
 * property, so the shown text can be converted again after a mode change. A pick leaves through
 * chosen_ with the item's mark put back as it was.
 */
#include "shell/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "platform/qt/shown_qstring.h"
#include "shell/frame/menu_items.h"

namespace lumo {

namespace {

// The property that keeps an item's own text (shown converted in
// traditional mode).
constexpr const char* kOwnText = "ownText";

}  // namespace

PopupMenu::PopupMenu(std::function<void(int)> chosen) : chosen_(std::move(chosen)) {}

void PopupMenu::Build() {
  if (menu_) return;
  menu_ = std::make_unique<QMenu>();
  QMenu* m = menu_.get();
  QMenu* current = m;
  for (const menu::MenuItem& item : menu::kMenuItems) {
    if (item.id == menu::kSubmenu) {
      current = AddMenu(m, item.text);
    } else if (item.id == menu::kSubmenuEnd) {
      // Back to the top level, not to the enclosing menu: submenus are one level deep.
      current = m;
    } else if (item.id == menu::kSeparator) {
      current->addSeparator();
    } else {
      Add(current, item.id, item.text, item.mark);
    }
  }
  // menu_ is already set, so these calls reach the actions and do not write into the maps being
  // walked. An id that no item has is dropped.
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
  // The search is recursive, so it also finds the submenus' items and title actions. Separators
  // have no own text and are skipped.
  for (QAction* action : menu_->findChildren<QAction*>()) {
    const QVariant own = action->property(kOwnText);
    if (own.isValid()) action->setText(ShownQString(own.toString()));
  }
}

QAction* PopupMenu::Add(QMenu* parent, int id, const char* utf8Text, int mark) {
  QAction* action = parent->addAction(QString());
  Title(action, QString::fromUtf8(utf8Text));
  // Only the settings carry a mark; the commands show none.
  action->setCheckable(mark != menu::kNoMark);
  action->setChecked(mark == 1);
  action->setData(id);
  // Qt flips a checkable item's mark when it is chosen; the command sets
  // the marks itself, so the flip is undone before the command runs.
  connect(action, &QAction::triggered, this, [this, action, id](bool nowChecked) {
    // A checked item that is picked arrives here with false and is set to true again.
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

// Asking builds the menu, so marks still waiting are counted; an unknown id reads as unchecked.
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
  // Every id in kRowCommands must also be in the item table, as the action is used without a null
  // check.
  for (int id : menu::kRowCommands) actions_[id]->setVisible(listCommands);
  menu_->popup(globalPos);
}

void PopupMenu::Close() {
  if (menu_ && menu_->isVisible()) menu_->close();
}

bool PopupMenu::IsOpen() const { return menu_ && menu_->isVisible(); }

}  // namespace lumo
