#include "ui/app_icon.hpp"

#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <utility>
#include <vector>

// Defines zorvia_icon_xpm; made by resources/icons/make_zorvia_icon.py.
#include "resources/icons/zorvia_icon.xpm"

namespace zorvia {
namespace {

// The icon in every drawn size, each decoded only when a pixmap near its size is first asked
// for: the window system of the day may take only the title bar's size, or none at all. What is
// decoded goes into a QIcon of the toolkit's own, which scales, makes the disabled and selected
// forms and caches as any icon does.
class DrawnSizesEngine final : public QIconEngine {
 public:
  struct Drawing {
    QSize size;
    QString file;
  };

  explicit DrawnSizesEngine(std::vector<Drawing> drawings) : drawings_(std::move(drawings)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const Drawing* drawing = Nearest(size);
    if (drawing == nullptr) {
      return {};
    }
    if (!decoded_.availableSizes().contains(drawing->size)) {
      decoded_.addFile(drawing->file, drawing->size);
    }
    return decoded_.pixmap(size, 1.0, mode, state);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
  }

  QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    const Drawing* drawing = Nearest(size);
    if (drawing == nullptr) {
      return {};
    }
    // Larger drawings are scaled down to the size asked; a smaller one is never scaled up.
    return drawing->size.boundedTo(size);
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off) {
      for (const Drawing& drawing : drawings_) {
        sizes.push_back(drawing.size);
      }
    }
    return sizes;
  }

  bool isNull() override { return drawings_.empty(); }

  [[nodiscard]] QIconEngine* clone() const override { return new DrawnSizesEngine(*this); }

 private:
  // The drawing the toolkit's own icons take for `size`: the smallest that covers it, else the
  // largest.
  [[nodiscard]] const Drawing* Nearest(const QSize& size) const {
    const Drawing* covering = nullptr;
    const Drawing* largest = nullptr;
    for (const Drawing& drawing : drawings_) {
      const int area = drawing.size.width() * drawing.size.height();
      if (largest == nullptr || area > largest->size.width() * largest->size.height()) {
        largest = &drawing;
      }
      if (drawing.size.width() >= size.width() && drawing.size.height() >= size.height() &&
          (covering == nullptr || area < covering->size.width() * covering->size.height())) {
        covering = &drawing;
      }
    }
    return covering != nullptr ? covering : largest;
  }

  std::vector<Drawing> drawings_;
  QIcon decoded_;
};

}  // namespace

QPixmap ZorviaIconPixmap() { return QPixmap(zorvia_icon_xpm); }

QIcon ZorviaIcon() {
  // Every size of the icon theme's, so that the window system takes the one drawn for the size it
  // shows (16 pixels in a title bar) rather than a blurred reduction of a larger one. The files
  // are named by their size ("16.png").
  std::vector<DrawnSizesEngine::Drawing> drawings;
  const QDir sizes(QStringLiteral(":/zorvia/icon"));
  for (const QString& file : sizes.entryList(QDir::Files)) {
    const int side = QFileInfo(file).completeBaseName().toInt();
    if (side > 0) {
      drawings.push_back({QSize(side, side), sizes.filePath(file)});
    }
  }
  return QIcon(new DrawnSizesEngine(std::move(drawings)));
}

}  // namespace zorvia
