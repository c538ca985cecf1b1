#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>

class AppContext;

// Screens by their names, so that logic code (the main loop) and other screens can open a
// screen they do not see.
class ScreenRegistry {
public:
    using Factory = std::function<std::unique_ptr<QDialog>(AppContext &, const QVariantList &args)>;

    static ScreenRegistry &instance();

    void add(const QString &name, Factory factory);
    bool has(const QString &name) const;
    // Every registered name, in alphabetical order.
    QStringList names() const;
    std::unique_ptr<QDialog> create(const QString &name, AppContext &context,
                                    const QVariantList &args) const;

    template <class Screen> static Factory make() {
        return [](AppContext &context, const QVariantList &args) -> std::unique_ptr<QDialog> {
            if constexpr (std::is_constructible_v<Screen, AppContext &, const QVariantList &>)
                return std::make_unique<Screen>(context, args);
            else {
                Q_UNUSED(args);
                return std::make_unique<Screen>(context);
            }
        };
    }

private:
    std::map<QString, Factory> m_factories;
};

// Registers every screen of the program (done once at start-up and by test harnesses).
void registerAllScreens();
