/*
 * Builds the answers of an unattended installation by joining fixed XML text around its one
 * variable part, the target directory.
 */
#include "tests/answer_files.h"

namespace tarvenix::e2e {

std::string FullAnswerFile(const std::string& install_dir) {
  // install_dir is joined directly between the installpath tags, since a space or newline added
  // there would become part of the element's text.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<AutomatedInstallation langpack=\"eng\">\n"
         "  <com.bv.lumivane.install.QXHTMLHelloPanel id=\"readme\"/>\n"
         "  <com.bv.lumivane.install.QXLicensePanel id=\"licence.panel\"/>\n"
         "  <com.bv.lumivane.install.QXAnalyticsPanel id=\"analytics.panel\"/>\n"
         "  <com.bv.lumivane.install.QXTargetPanel id=\"target.panel\">\n"
         "    <installpath>" +
         install_dir +
         "</installpath>\n"
         "  </com.bv.lumivane.install.QXTargetPanel>\n"
         "  <com.bv.lumivane.install.QXShortcutPanel id=\"shortcut.panel\"/>\n"
         "  <com.bv.lumivane.install.QXInstallPanel id=\"install.panel\"/>\n"
         "  <com.bv.lumivane.install.QXFinishPanel id=\"finish.panel\"/>\n"
         "</AutomatedInstallation>\n";
}

}  // namespace tarvenix::e2e
