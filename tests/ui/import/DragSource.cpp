// A small window for the X tests: pressed, it starts a drag of the files
// named on its command line, as a file manager does.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget
{
  public:
    explicit DragSource(const QStringList& files) : fFiles(files) {}

  protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : fFiles)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

  private:
    QStringList fFiles;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList files;
    for (int i = 1; i < argc; i++)
        files << QString::fromLocal8Bit(argv[i]);
    DragSource source(files);
    source.setWindowTitle("drag source");
    source.setGeometry(0, 0, 40, 40);
    source.show();
    return app.exec();
}
