// Reads the include lines of src/ and fails on any that goes against the layer order, on any
// cycle between folders, and on any widget header outside the ui and app layers (the command
// line, src/cli, runs without a display and so without Qt Widgets).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

// What each layer may include, itself among them. Layers missing here are not layers.
const QMap<QString, QSet<QString>> &allowedLayers() {
    static const QMap<QString, QSet<QString>> allowed = [] {
        QMap<QString, QSet<QString>> a;
        a["base"] = {"base"};
        a["storage"] = {"base", "storage"};
        a["fonts"] = {"fonts"};
        a["rtf"] = {"fonts", "rtf"};
        a["reportwriter"] = {"fonts", "reportwriter"};
        a["core"] = {"base", "storage", "fonts", "rtf", "core"};
        a["reports"] = a["core"] + QSet<QString>{"reportwriter", "reports"};
        a["ui"] = a["reports"] + QSet<QString>{"ui"};
        a["app"] = a["ui"] + QSet<QString>{"app"};
        // The command line: the logic and the reports without the screens.
        a["cli"] = a["reports"] + QSet<QString>{"cli"};
        return a;
    }();
    return allowed;
}

struct Include {
    QString file; // from src/, e.g. "core/queries/querysheets.cpp"
    int line = 0;
    QString target; // as written between the quotes or angle brackets
    bool quoted = true;

    QString where() const {
        const QString shown = quoted ? '"' + target + '"' : '<' + target + '>';
        return QStringLiteral("src/%1:%2: #include %3").arg(file).arg(line).arg(shown);
    }
};

QString sourceRoot() {
    return QDir::cleanPath(QStringLiteral(TOLLIVANT_SOURCE_DIR));
}

QString layerOf(const QString &path) {
    return path.section(QLatin1Char('/'), 0, 0);
}

// Folders of the cycle check: the first level, and the second inside core/ and ui/.
QString folderOf(const QString &path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    if ((parts[0] == "core" || parts[0] == "ui") && parts.size() > 2)
        return parts[0] + QLatin1Char('/') + parts[1];
    return parts[0];
}

QList<Include> readIncludes() {
    static const QRegularExpression includeLine(
        QStringLiteral(R"(^\s*#\s*include\s*(["<])([^">]+)[">])"));
    const QDir root(sourceRoot());
    QList<Include> includes;
    QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int lineNo = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNo;
            const QRegularExpressionMatch m = includeLine.match(line);
            if (m.hasMatch())
                includes.append({root.relativeFilePath(path), lineNo, m.captured(2),
                                 m.captured(1) == QLatin1String("\"")});
        }
    }
    std::sort(includes.begin(), includes.end(), [](const Include &a, const Include &b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return includes;
}

QList<Include> quotedIncludes() {
    QList<Include> quoted;
    for (const Include &inc : readIncludes()) {
        // Files made by moc are included by their own name.
        if (inc.quoted && !inc.target.endsWith(QLatin1String(".moc")))
            quoted << inc;
    }
    return quoted;
}

QSet<QString> headersIn(std::initializer_list<const char *> folders) {
    QSet<QString> names;
    for (const char *folder : folders) {
        for (const QString &name : QDir(QString::fromLocal8Bit(folder)).entryList(QDir::Files))
            names << name;
    }
    return names;
}

// The class and module headers of Qt Widgets and Qt PrintSupport, read from their include
// folders as the build found them; less the old names (qaction.h, ...) that Qt Gui and Qt Core
// also have, which resolve to those when the Widgets folder is not on the include path.
QSet<QString> widgetHeaders() {
    QSet<QString> names =
        headersIn({TOLLIVANT_QT_WIDGETS_HEADERS, TOLLIVANT_QT_PRINTSUPPORT_HEADERS});
    names -= headersIn({TOLLIVANT_QT_CORE_HEADERS, TOLLIVANT_QT_GUI_HEADERS});
    names << QStringLiteral("QtWidgets") << QStringLiteral("QtPrintSupport");
    return names;
}

using Graph = QMap<QString, QSet<QString>>;

QSet<QString> reachableFrom(const QString &start, const Graph &edges) {
    QSet<QString> seen;
    QStringList queue{start};
    while (!queue.isEmpty()) {
        for (const QString &to : edges.value(queue.takeFirst())) {
            if (!seen.contains(to)) {
                seen.insert(to);
                queue << to;
            }
        }
    }
    return seen;
}

// The shortest cycle through `start`, as folders beginning and ending with it; empty when none.
QStringList shortestCycleThrough(const QString &start, const Graph &edges) {
    QMap<QString, QString> cameFrom;
    QStringList queue{start};
    while (!queue.isEmpty()) {
        const QString at = queue.takeFirst();
        QStringList next(edges.value(at).begin(), edges.value(at).end());
        std::sort(next.begin(), next.end());
        for (const QString &to : next) {
            if (to == start) {
                QStringList path{start};
                for (QString back = at; back != start; back = cameFrom.value(back))
                    path.prepend(back);
                path.prepend(start);
                return path;
            }
            if (!cameFrom.contains(to)) {
                cameFrom.insert(to, at);
                queue << to;
            }
        }
    }
    return {};
}

// For each group of folders that include each other round a cycle, its shortest cycle.
QList<QStringList> cycles(const Graph &edges) {
    QMap<QString, QSet<QString>> reachable;
    for (auto it = edges.keyBegin(); it != edges.keyEnd(); ++it)
        reachable.insert(*it, reachableFrom(*it, edges));
    QSet<QString> done;
    QList<QStringList> found;
    for (auto it = reachable.begin(); it != reachable.end(); ++it) {
        if (done.contains(it.key()) || !it.value().contains(it.key()))
            continue;
        QStringList members(it.value().begin(), it.value().end());
        std::sort(members.begin(), members.end());
        QStringList shortest;
        for (const QString &member : members) {
            if (!reachable.value(member).contains(it.key()))
                continue;
            done.insert(member);
            const QStringList cycle = shortestCycleThrough(member, edges);
            if (shortest.isEmpty() || cycle.size() < shortest.size())
                shortest = cycle;
        }
        found << shortest;
    }
    return found;
}

// Lists every fault as a warning and fails with their count and the first of them.
void failOnFaults(const QStringList &faults, const char *what) {
    for (const QString &fault : faults)
        qWarning().noquote() << fault;
    if (!faults.isEmpty()) {
        QFAIL(qPrintable(QStringLiteral("%1 %2 (all listed above); the first: %3")
                             .arg(faults.size())
                             .arg(QLatin1String(what), faults.first())));
    }
}

} // namespace

class TestLayering : public QObject {
    Q_OBJECT

private slots:
    void sourcesFound();
    void includesFollowLayerOrder();
    void noCycleBetweenFolders();
    void widgetsOnlyInUiAndApp();
};

void TestLayering::sourcesFound() {
    QVERIFY2(QFile::exists(sourceRoot() + QStringLiteral("/base")), qPrintable(sourceRoot()));
    QVERIFY(quotedIncludes().size() > 100);
    QVERIFY2(widgetHeaders().contains(QStringLiteral("QDialog")),
             "the Qt Widgets headers were not found");
    QVERIFY2(widgetHeaders().contains(QStringLiteral("QPrinter")),
             "the Qt PrintSupport headers were not found");
}

void TestLayering::includesFollowLayerOrder() {
    QStringList faults;
    for (const Include &inc : quotedIncludes()) {
        const QString from = layerOf(inc.file);
        const QString to = layerOf(inc.target);
        if (!allowedLayers().contains(from)) {
            faults << inc.where() + QStringLiteral(": src/%1 is not a layer").arg(from);
        } else if (!QFile::exists(sourceRoot() + QLatin1Char('/') + inc.target)) {
            faults << inc.where() + QStringLiteral(": not a file of src/ named from src/");
        } else if (!allowedLayers()[from].contains(to)) {
            QStringList may(allowedLayers()[from].begin(), allowedLayers()[from].end());
            std::sort(may.begin(), may.end());
            faults << inc.where() + QStringLiteral(": %1 may include only %2, not %3")
                                        .arg(from, may.join(QStringLiteral(", ")), to);
        }
    }
    failOnFaults(faults, "include(s) against the layer order");
}

void TestLayering::noCycleBetweenFolders() {
    Graph edges;
    QMap<QPair<QString, QString>, Include> firstInclude;
    for (const Include &inc : quotedIncludes()) {
        const QString from = folderOf(inc.file);
        const QString to = folderOf(inc.target);
        if (from == to)
            continue;
        edges[from].insert(to);
        if (!firstInclude.contains({from, to}))
            firstInclude.insert({from, to}, inc);
    }
    QStringList faults;
    for (const QStringList &cycle : cycles(edges)) {
        QString fault = QStringLiteral("include cycle between folders ") +
                        cycle.join(QStringLiteral(" -> ")) + QLatin1Char(':');
        for (int i = 0; i + 1 < cycle.size(); ++i)
            fault +=
                QStringLiteral("\n    ") + firstInclude.value({cycle[i], cycle[i + 1]}).where();
        faults << fault;
    }
    failOnFaults(faults, "include cycle(s) between folders");
}

void TestLayering::widgetsOnlyInUiAndApp() {
    const QSet<QString> forbidden = widgetHeaders();
    QStringList faults;
    for (const Include &inc : readIncludes()) {
        const QString layer = layerOf(inc.file);
        // Every other layer, cli among them, is checked.
        if (layer == "ui" || layer == "app" || inc.quoted)
            continue;
        const QString module = inc.target.section(QLatin1Char('/'), 0, 0);
        if (forbidden.contains(inc.target) || module == "QtWidgets" || module == "QtPrintSupport")
            faults << inc.where() +
                          QStringLiteral(": only src/ui and src/app may use Qt Widgets or Qt "
                                         "PrintSupport");
    }
    failOnFaults(faults, "widget include(s) outside src/ui and src/app");
}

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
