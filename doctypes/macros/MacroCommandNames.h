#pragma once

#include <QString>

class MacroEngine;

// Every command name of the macro language, by family. A name that no family
// has registered yet is still known: its item raises the interpreter error
// "Makrobefehl "<name>" ist noch nicht verfügbar." instead of staying as text.

// Whether Name (lower case) is a command of the language: one of the listed
// names, or any name that begins with "registryread" or "registrywrite".
bool isMacroCommandName(const QString& Name);

// Registers every family that is built (the table in MacroCommandNames.cpp).
void RegisterMacroCommandFamilies(MacroEngine& Engine);
