// One recipe with every field filled with its own misspelled marker word, and the table of the eleven
// field switches with the fields each one lets through, in the order a check walks them. The same
// table is run through the recipe traversal and through the check-selections dialog, so a switch
// wired to the wrong field shows in each place that reads the switches.
#ifndef ORTA_TESTS_SUPPORT_RECIPE_FIELDS_H
#define ORTA_TESTS_SUPPORT_RECIPE_FIELDS_H

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/spell_state.h"

namespace orta_test {

// Each marker is one word no dictionary holds, so a check dialog stops at it, and no marker is part
// of another, so a field let through by the wrong switch cannot pass for the right one. Two
// ingredients and two steps show that a switch takes every property of its kind, in property order.
inline constexpr char kAllFieldsCookbook[] = R"({"sections": [{"name": "Tout", "recipes": [{
  "title": "zqtitre", "description": "zqdescription",
  "ingredients": [{"unit": "zqunite", "name": "zqnom", "preparation": "zqprep"},
                  {"unit": "zqdose", "name": "zqproduit", "preparation": "zqcoupe"}],
  "directions": ["zqetape", "zqcuisson"],
  "author": "zqauteur", "source": "zqsource", "copyright": "zqcopyright",
  "altSource": "zqautresource", "altSourceLabel": "zqetiquette",
  "notes": "zqremarques", "servingIdeas": "zqservice", "wine": "zqvin"}]}]})";

// A text handed out and the label of the field it came from (code page 1252, as the traversal and
// the dialog give them).
struct FieldText {
    std::string label;
    std::string text;
    friend bool operator==(const FieldText &, const FieldText &) = default;
    friend std::ostream &operator<<(std::ostream &out, const FieldText &f) {
        return out << f.label << ": " << f.text;
    }
};

struct FieldSwitch {
    const char *key;  // the setting's key in the settings file
    void (orta::host::SpellState::*set)(int16_t);
    std::vector<FieldText> fields;  // what the recipe above gives with only this switch on
};

// In the order of the settings, which is also the order of the fields in a recipe.
inline const std::vector<FieldSwitch> &FieldSwitches() {
    using orta::host::SpellState;
    static const std::vector<FieldSwitch> switches = {
        {"IncludeTitle", &SpellState::SetIncludeTitle, {{"Titre", "zqtitre"}}},
        {"IncludeDescription", &SpellState::SetIncludeDescription, {{"Description", "zqdescription"}}},
        {"IncludeIngredients",
         &SpellState::SetIncludeIngredients,
         {{"Unit\xE9s de l'ingr\xE9"
           "dient",
           "zqunite"},
          {"Nom de l'ingr\xE9"
           "dient",
           "zqnom"},
          {"Preparation de l'ingr\xE9"
           "dient",
           "zqprep"},
          {"Unit\xE9s de l'ingr\xE9"
           "dient",
           "zqdose"},
          {"Nom de l'ingr\xE9"
           "dient",
           "zqproduit"},
          {"Preparation de l'ingr\xE9"
           "dient",
           "zqcoupe"}}},
        {"IncludeDirections",
         &SpellState::SetIncludeDirections,
         {{"Instructions", "zqetape"}, {"Instructions", "zqcuisson"}}},
        {"IncludeAuthor", &SpellState::SetIncludeAuthor, {{"Auteur", "zqauteur"}}},
        {"IncludeSource", &SpellState::SetIncludeSource, {{"Source", "zqsource"}}},
        {"IncludeCopyright", &SpellState::SetIncludeCopyright, {{"Copyright", "zqcopyright"}}},
        // The alternative source and its label go together under one switch.
        {"IncludeAltSource",
         &SpellState::SetIncludeAltSource,
         {{"Autre source", "zqautresource"}, {"Etiquette de source supp.", "zqetiquette"}}},
        {"IncludeNotes", &SpellState::SetIncludeNotes, {{"Remarques", "zqremarques"}}},
        {"IncludeServingIdeas",
         &SpellState::SetIncludeServingIdeas,
         {{"Id\xE9"
           "es de service",
           "zqservice"}}},
        {"IncludeSuggestedWine", &SpellState::SetIncludeSuggestedWine, {{"Suggestion de vin", "zqvin"}}},
    };
    return switches;
}

// What the recipe gives with every switch on: each switch's fields, one switch after another.
inline std::vector<FieldText> AllFieldTexts() {
    std::vector<FieldText> all;
    for (const FieldSwitch &s : FieldSwitches())
        all.insert(all.end(), s.fields.begin(), s.fields.end());
    return all;
}

// Every switch off but on (all of them when on is null), in the session or as settings file lines.
inline void IncludeOnly(orta::host::SpellState &state, const FieldSwitch *on) {
    for (const FieldSwitch &s : FieldSwitches())
        (state.*s.set)(on == nullptr || on == &s ? 1 : 0);
}
inline std::string IncludeOnlyLines(const FieldSwitch *on) {
    std::string lines;
    for (const FieldSwitch &s : FieldSwitches())
        lines += std::string(s.key) + (on == nullptr || on == &s ? "=1\n" : "=0\n");
    return lines;
}

// The cases: each switch alone, then all of them ("all" with a null switch).
struct FieldCase {
    std::string name;
    const FieldSwitch *on;
    std::vector<FieldText> expected;
};
inline std::vector<FieldCase> FieldCases() {
    std::vector<FieldCase> cases;
    for (const FieldSwitch &s : FieldSwitches())
        cases.push_back({s.key, &s, s.fields});
    cases.push_back({"all", nullptr, AllFieldTexts()});
    return cases;
}

}  // namespace orta_test

#endif
