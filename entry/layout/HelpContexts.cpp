/*
 * Maps field names to help context numbers through two fixed tables. LayoutElementHelpContext
 * chooses by panel type and leaves named fields outside search panels to FieldHelpContext. Each
 * table is built on the first call that reaches it and only read afterwards.
 */
#include "entry/layout/HelpContexts.h"

#include <QHash>

int FieldHelpContext(const QString& FieldName) {
    static const QHash<QString, int> contexts{
        {QStringLiteral("DOCNO"), 200},      {QStringLiteral("NAME"), 201},
        {QStringLiteral("PROJECT"), 202},    {QStringLiteral("CATEGORY"), 203},
        {QStringLiteral("STATE"), 204},      {QStringLiteral("APPLNAME"), 205},
        {QStringLiteral("USERNAME"), 206},   {QStringLiteral("DOCID"), 207},
        {QStringLiteral("FILENAME"), 208},   {QStringLiteral("MAILFROM"), 211},
        {QStringLiteral("FAVORITE"), 212},   {QStringLiteral("TEMPLATE"), 213},
        {QStringLiteral("CREATEDATE"), 214}, {QStringLiteral("EDITDATE"), 215},
        {QStringLiteral("FTIUPDATE"), 217},  {QStringLiteral("LASTREMARK"), 218},
        {QStringLiteral("NOTES"), 219},
    };
    return contexts.value(FieldName, 1018);
}

int LayoutElementHelpContext(const QString& FieldName, bool IsCheckBox,
                             TLayoutPanelType PanelType) {
    if (FieldName.isEmpty())
        return 0;
    if (PanelType != lptSearchFields)
        return FieldHelpContext(FieldName);
    static const QHash<QString, int> searchContexts{
        {QStringLiteral("CREATEDATE"), 1501}, {QStringLiteral("STATE"), 1504},
        {QStringLiteral("DOCNO"), 1505},      {QStringLiteral("NAME"), 1506},
        {QStringLiteral("PROJECT"), 1507},    {QStringLiteral("CATEGORY"), 1508},
        {QStringLiteral("APPLNAME"), 1509},   {QStringLiteral("FAVORITE"), 1513},
        {QStringLiteral("EDITDATE"), 1515},
    };
    // Kept out of the table because its number also depends on the control; IsCheckBox has no
    // effect on other names or panels.
    if (FieldName == QLatin1String("USERNAME"))
        return IsCheckBox ? 1502 : 1503;
    // Names absent from the search table get 1512 even where FieldHelpContext knows them: NOTES
    // gives 1512 here but 219 elsewhere.
    return searchContexts.value(FieldName, 1512);
}
