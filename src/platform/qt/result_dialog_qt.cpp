#include "platform/qt/result_dialog_qt.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

#include "platform/qt/shown_qstring.h"

namespace lumo {

namespace {


QString FromUtf8(const std::string& text) {
  return ShownQString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

class ResultDialog : public QDialog {
 public:
  ResultDialog(const std::string& songName, const std::vector<ResultDialogRow>& rows) {
    const QString song = FromUtf8(songName);
    const QFont dialogFont = SetUpWindow(song);
    auto* songLabel = new QLabel(song, this);
    songLabel->setObjectName("Song");
    MakeList(rows);
    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    connect(ok, &QPushButton::clicked, this, [this] { PickCurrent(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
      chosen_ = -1;
      done(QDialog::Rejected);
    });
    LayOut(dialogFont, songLabel, ok, cancel);
  }

  // The row picked; -1 when none.
  int chosen() const { return chosen_; }

  // Where the dialog goes: right of the player's window when it fits on
  // the screen there, else left of it, else below it; centred on the
  // screen without a player window.
  QPoint PlaceBesidePlayer(const QRect& area) const {
    const QWidget* player = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != this && w->isVisible() && !qobject_cast<QDialog*>(w) &&
          w->windowType() == Qt::Window) {
        player = w;
        break;
      }
    }
    const QSize size = frameSize();
    if (player == nullptr) return area.center() - QPoint(size.width() / 2, size.height() / 2);
    const QRect p = player->frameGeometry();
    const int y = std::clamp(p.top(), area.top(), std::max(area.top(), area.bottom() - size.height()));
    if (p.right() + kResultBesideGap + size.width() <= area.right()) return {p.right() + kResultBesideGap, y};
    if (p.left() - kResultBesideGap - size.width() >= area.left()) {
      return {p.left() - kResultBesideGap - size.width(), y};
    }
    return {std::clamp(p.left(), area.left(), std::max(area.left(), area.right() - size.width())),
            std::min(p.bottom() + kResultBesideGap, std::max(area.top(), area.bottom() - size.height()))};
  }

 protected:
  // Sees the list's events before the list does. The press has already moved the current row by
  // the time the release arrives, so that is normally the row clicked; a click on empty space
  // still takes the current row.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
      if (TakeKey(static_cast<QKeyEvent*>(event))) return true;
    }
    if (watched == list_->viewport()) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        // A click picks the row that has the keyboard focus.
        QModelIndex focused = list_->currentIndex();
        if (focused.isValid()) {
          chosen_ = focused.row();
          done(QDialog::Accepted);
        }
      } else if (event->type() == QEvent::MouseButtonDblClick && !list_->currentIndex().isValid()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Error"),
                        QStringLiteral("No Items in ListView"), QMessageBox::Ok, this);
        box.exec();
        return true;
      }
    }
    return QDialog::eventFilter(watched, event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    TakeKey(event);
    event->accept();  // no other key closes the dialog
  }

 private:
  // The title, the window's kind and the dialog's font (returned).
  QFont SetUpWindow(const QString& song) {
    setWindowTitle(ShownQString(song.isEmpty() ? QString::fromUtf8("字幕列表")
                                               : QString::fromUtf8("字幕列表 - ") + song));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont dialogFont(QString::fromUtf8("黑体"));
    dialogFont.setPointSize(11);
    setFont(dialogFont);
    return dialogFont;
  }

  // The list of hits, one row each, its first row current; the columns
  // that only some sources fill are hidden when no row has them.
  void MakeList(const std::vector<ResultDialogRow>& rows) {
    list_ = new QTreeWidget(this);
    list_->setObjectName("List1");
    QFont listFont(QStringLiteral("Verdana"));
    listFont.setPointSize(10);
    list_->setFont(listFont);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const char* header : kResultHeaders) headers << FromUtf8(header);
    list_->setHeaderLabels(headers);
    list_->header()->setStretchLastSection(false);
    for (size_t i = 0; i < rows.size(); ++i) AddRow(i, rows[i]);
    const bool sourceTells = ResultSourceTells(rows);
    for (int column = 0; column < kResultColumns; ++column) {
      list_->resizeColumnToContents(column);
      list_->setColumnHidden(column, column >= kResultFirstSourceColumn && !sourceTells);
    }
    // Enter right away takes the first hit.
    if (!rows.empty()) list_->setCurrentItem(list_->topLevelItem(0));
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
  }

  void AddRow(size_t index, const ResultDialogRow& row) {
    auto* item = new QTreeWidgetItem(list_);
    for (int column = 0; column < kResultColumns; ++column)
      item->setText(column, FromUtf8(ResultCellText(row, index, column)));
  }

  // As wide as its columns (never narrower than the template, never
  // wider than the screen), the buttons under the list, beside the player.
  void LayOut(const QFont& dialogFont, QLabel* songLabel, QPushButton* ok, QPushButton* cancel) {
    // Dialog units: a quarter of the average character width across, an
    // eighth of the character height down.
    QFontMetrics metrics(dialogFont);
    auto across = [&](int dlu) { return dlu * metrics.averageCharWidth() / 4; };
    auto down = [&](int dlu) { return dlu * metrics.height() / 8; };
    QRect area = QGuiApplication::primaryScreen()
                     ? QGuiApplication::primaryScreen()->availableGeometry()
                     : QRect(0, 0, 1024, 768);
    int columns = 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < kResultColumns; ++column) {
      if (!list_->isColumnHidden(column)) columns += list_->columnWidth(column);
    }
    const int width = std::clamp(columns, across(kResultDialogWidthDlu), std::max(area.width() - 16, 1));
    const int listBottom = down(kResultListTopDlu + kResultListHeightDlu);
    setFixedSize(width, listBottom + down(kResultButtonsHeightDlu));
    songLabel->setGeometry(across(2), 0, width - across(4), down(kResultListTopDlu));
    list_->setGeometry(0, down(kResultListTopDlu), width, down(kResultListHeightDlu));
    const int buttonWidth = across(kResultButtonWidthDlu), buttonHeight = down(kResultButtonsHeightDlu) * 3 / 4;
    const int buttonTop = listBottom + (down(kResultButtonsHeightDlu) - buttonHeight) / 2;
    cancel->setGeometry(width - across(4) - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    ok->setGeometry(cancel->x() - across(4) - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    move(PlaceBesidePlayer(area));
  }

  // Enter picks the selected row (nothing without one), Escape closes
  // without a pick; true when the key was one of them.
  bool TakeKey(QKeyEvent* event) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        PickCurrent();
        return true;
      case Qt::Key_Escape:
        chosen_ = -1;
        done(QDialog::Rejected);
        return true;
      default:
        return false;
    }
  }

  // Picks the selected row (nothing without one).
  void PickCurrent() {
    if (!list_->currentIndex().isValid()) return;
    chosen_ = list_->currentIndex().row();
    done(QDialog::Accepted);
  }

  QTreeWidget* list_ = nullptr;
  // Stays -1 when the close box ends the dialog, since only a click or Enter stores a row.
  int chosen_ = -1;
};

// Shows the dialog and runs `loop` (a fresh one when null) until it is
// answered: the row picked, -1 when the user closed it without a pick, or
// kResultDialogAbandoned when the loop ended without an answer (the
// program quitting ends every event loop).
int RunUntilAnswered(ResultDialog& dialog, QEventLoop* loop = nullptr) {
  QEventLoop own;
  if (loop == nullptr) loop = &own;
  bool answered = false;
  // The finished signal comes from done and from the close box alike. It is connected before show
  // and exec so that no answer is missed; a loop that ends without it leaves answered false.
  QObject::connect(&dialog, &QDialog::finished, loop, [&answered, loop] {
    answered = true;
    loop->quit();
  });
  dialog.show();
  loop->exec();
  return answered ? dialog.chosen() : kResultDialogAbandoned;
}

// A dialog asked for by another thread, shared by that thread and the
// user-interface thread.
struct PendingDialog {
  std::promise<int> answer;
  std::atomic<bool> abandoned{false};
  QPointer<ResultDialog> dialog;  // user-interface thread only
};

int ShowFromAnyThread(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                      const std::atomic<bool>* cancel) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return -1;
  if (QThread::currentThread() == app->thread()) return RunResultDialog(songName, rows, cancel);

  auto pending = std::make_shared<PendingDialog>();
  std::future<int> answer = pending->answer.get_future();
  QMetaObject::invokeMethod(
      app,
      [pending, songName, rows] {
        int choice = kResultDialogAbandoned;
        if (!pending->abandoned) {
          ResultDialog dialog(songName, rows);
          pending->dialog = &dialog;
          choice = RunUntilAnswered(dialog);
          if (pending->abandoned) choice = -1;
        }
        pending->answer.set_value(choice);
      },
      Qt::QueuedConnection);

  while (answer.wait_for(std::chrono::milliseconds(kResultCancelPollMs)) != std::future_status::ready) {
    if (cancel && cancel->load()) {
      pending->abandoned = true;
      QMetaObject::invokeMethod(
          app,
          [pending] {
            if (pending->dialog) pending->dialog->done(QDialog::Rejected);
          },
          Qt::QueuedConnection);
      return -1;
    }
  }
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return kResultDialogAbandoned;  // the application went away before it showed the dialog
  }
}

}  // namespace

int RunResultDialog(const std::string& songName, const std::vector<ResultDialogRow>& rows,
                    const std::atomic<bool>* cancel) {
  ResultDialog dialog(songName, rows);
  QEventLoop loop;
  QTimer poll;
  if (cancel) {
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
      if (cancel->load()) dialog.done(QDialog::Rejected);
    });
    poll.start(kResultCancelPollMs);
  }
  int choice = RunUntilAnswered(dialog, &loop);
  return cancel && cancel->load() ? -1 : choice;
}

void InstallQtResultDialog() { SetResultDialogHandler(&ShowFromAnyThread); }

}  // namespace lumo
