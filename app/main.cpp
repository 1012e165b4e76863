#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Karnowex"));
    window.resize(959, 704);
    window.show();
    return app.exec();
}
