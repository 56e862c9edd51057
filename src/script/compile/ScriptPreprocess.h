#pragma once
// The preprocessor of text scripts: "#CALL" pulls a labelled section out of
// a file under "QuestDiary\" and turns the call into a jump; "#SETHOME",
// "#DEFINE" and "#INCLUDE" (files under "Defines\") collect definitions
// that then replace their names in the script's sections; "@HOME" names
// the home page. Works on one load's line list; files are only read.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct TDefineInfo {
  std::string sName;  // upper case
  std::string sText;
};

class TScriptPreprocessor {
 public:
  // envirDir: the environment folder; boFuncNpc: the script is the
  // function NPC's ("QFunction"), whose labels mark the trigger labels.
  TScriptPreprocessor(std::string envirDir, bool boFuncNpc);

  // Expands every "#CALL" of the list, including those of appended lines.
  void LoadScriptcall(std::vector<std::string>& LoadList);
  // Appends the section "[sLabel]" of the file `path` to List; true when
  // its closing "}" line was found.
  bool LoadCallScript(const std::string& path, const std::string& sLabel, std::vector<std::string>& List);
  // Reads the "#SETHOME", "#DEFINE" and "#INCLUDE" lines of the list into
  // List (the lines become empty); returns the home label.
  std::string LoadDefineInfo(std::vector<std::string>& LoadList, std::vector<TDefineInfo>& List);
  // Replaces the defined names in the lines of the sections (after a
  // page's first "#IF", "#OR", "#ACT" or "#ELSEACT"); marks the function
  // NPC's label lines.
  void Substitute(std::vector<std::string>& LoadList, const std::vector<TDefineInfo>& List) const;
  // The whole pass in its order: calls, definitions, the "@HOME"
  // definition, substitution.
  void Run(std::vector<std::string>& LoadList);

 private:
  void WalkDefines(std::vector<std::string>& lines, std::vector<TDefineInfo>& List, std::string& sHome,
                   bool blankOut);

  std::string m_envir;
  bool m_boFuncNpc;
  std::set<std::string> m_calls;     // FILE=LABEL (upper case) expanded in this load
  std::set<std::string> m_failed;    // FILE=LABEL whose section could not be read
  std::set<std::string> m_includes;  // include files read in this load
};

// Upper-cases ASCII letters in place.
void UpperAsciiInPlace(std::string& s);

}  // namespace quarn
