#pragma once
// The Qt side of a window, shared by the interface kit's sources only.

#include <QWidget>

class BWindow;

class WindowWidget : public QWidget
{
  public:
    explicit WindowWidget(BWindow* window);
    BWindow* Window() const { return fWindow; }
    void Forget() { fWindow = nullptr; }
    // Moves and resizes made by the window itself, not to be reported back.
    int quiet = 0;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    BWindow* fWindow;
};
