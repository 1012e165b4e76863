#include "resources/pictures/Pictures.h"

namespace karnowex::resources {

QString imageList1(int index) {
    return QStringLiteral(":/pictures/imagelist1/%1.svg").arg(index);
}

QString imageList2(int index) {
    return QStringLiteral(":/pictures/imagelist2/%1.svg").arg(index);
}

QString programIcon() {
    return QStringLiteral(":/pictures/logo.svg");
}

} // namespace karnowex::resources
