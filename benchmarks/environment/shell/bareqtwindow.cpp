// The start-up benchmark's baseline: a bare Qt main window with a title, started and shown as osw
// is, marking its first paint the way osw does (OSTRAKINE_MARKERS).
#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

namespace
{

class BareWindow : public QMainWindow
{
  protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMainWindow::paintEvent(event);
        if (!m_painted && std::getenv("OSTRAKINE_MARKERS") != nullptr) {
            m_painted = true;
            std::fprintf(stderr, "osw-marker: window painted\n");
            std::fflush(stderr);
        }
    }

  private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle("Bare Qt main window");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
