/*
 * Keeps the selected branch in a small settings file and in the app's state. The notifier starts
 * from a value supplied at start-up, and each change goes to the file first and then to the state.
 */
#include "data/branch_store.h"

#include <QRegularExpression>

#include "data/settings_file.h"

namespace tillora {

namespace {
const SettingsFile branchFile(QStringLiteral("tillora_branch"));
}  // namespace

std::optional<qint64> BranchStore::load()
{
    const auto text = branchFile.readText();
    // Decimal only: "0x1f" or "1e3" are not branch ids.
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!text || !decimal.match(*text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern checks only the form: "9223372036854775808" matches but is one too large for
    // qint64, so `ok` turns false and no branch is given.
    const qint64 id = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool BranchStore::save(qint64 id)
{
    return branchFile.writeText(QString::number(id));
}

void BranchStore::clear()
{
    branchFile.remove();
}

std::optional<qint64> SelectedBranchNotifier::build(state::Ref& ref)
{
    return ref.watch(initialSelectedBranchProvider);
}

void SelectedBranchNotifier::select(qint64 id)
{
    BranchStore::save(id);
    setState(id);
}

void SelectedBranchNotifier::clear()
{
    BranchStore::clear();
    static const std::optional<qint64> noBranch;
    setState(noBranch);
}

}  // namespace tillora
