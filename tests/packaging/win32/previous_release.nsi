; SPDX-License-Identifier: MIT
; The installer of the release before the game folder was kept and the welcome and finish
; pages came, as it was then: the tests install it and then this build's over it.
; The Windows installer, built by tools/release.sh with Debian's makensis:
;   makensis -DVERSION=V -DFILES=DIR -DOUTFILE=SETUP.exe quorvane.nsi
; DIR holds quorvane.exe, quorvane-cli.exe, tech.txt, techfields.txt, README.txt, LICENSE.txt
; and quorvane.ico.
; It installs for the user alone, without administrator rights, into
; %LOCALAPPDATA%\Programs\Quorvane; asks for the game's folder (one that holds save1.gam to
; save10.gam); makes the Start menu entry "Quorvane", which opens the window on that folder;
; and lists its uninstaller among the installed programs. Silent: /S, with /GAMEDIR=DIR for
; the game's folder (without it the entry asks for the folder at each start) and /D=DIR for
; the installation folder.

; A 64-bit installer for 64-bit programs, in Unicode.
Target amd64-unicode
!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "StrFunc.nsh"
${StrStr}

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"

Name "Quorvane"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Quorvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
; The files' times are not stored: the installer is the same bytes whenever it is built.
SetDateSave off
BrandingText "Quorvane ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Quorvane"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Quorvane ${VERSION} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "2026 The Quorvane developers, MIT licence"

!define MUI_ICON "${FILES}\quorvane.ico"
!define MUI_UNICON "${FILES}\quorvane.ico"
!define MUI_ABORTWARNING

Var GameDir
Var GameDirField
Var GameDirNote

!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
Page custom GamePageShow GamePageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Sets $0 to the first of save1.gam to save10.gam that $1 lacks, or to "" when it holds them
; all (the file system finds a name in any case).
Function FindMissingSave
  StrCpy $0 ""
  ${For} $2 1 10
    ${IfNot} ${FileExists} "$1\save$2.gam"
      StrCpy $0 "save$2.gam"
      ${Break}
    ${EndIf}
  ${Next}
FunctionEnd

; Sets $GameDir to the value of /GAMEDIR= on the command line, or to "": given as
; /GAMEDIR=DIR, /GAMEDIR="DIR", or "/GAMEDIR=DIR" quoted whole, as a program that quotes every
; argument holding a space passes it. The value ends at a quote, before the next option
; (" /") or at the end.
Function ReadGameDirOption
  StrCpy $GameDir ""
  ${GetParameters} $0
  ${StrStr} $0 $0 "/GAMEDIR="
  ${If} $0 == ""
    Return
  ${EndIf}
  StrCpy $0 $0 "" 9
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $0 $0 "" 1
  ${EndIf}
  StrCpy $2 0
  ${Do}
    StrCpy $1 $0 1 $2
    StrCpy $3 $0 2 $2
    ${If} $1 == ""
    ${OrIf} $1 == '"'
    ${OrIf} $3 == " /"
      ${ExitDo}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $GameDir $0 $2
FunctionEnd

Function .onInit
  Call ReadGameDirOption
  ${If} ${Silent}
  ${AndIf} $GameDir != ""
    StrCpy $1 $GameDir
    Call FindMissingSave
    ${If} $0 != ""
      ; Exit code 2: the folder given is not a game's.
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function GamePageShow
  !insertmacro MUI_HEADER_TEXT "Game folder" "Choose the folder that holds the game's saves."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Quorvane edits the saves save1.gam to save10.gam of one game. \
Choose the folder that holds them; the Start menu entry opens the window on it."
  Pop $0
  ${NSD_CreateDirRequest} 0 30u 75% 12u "$GameDir"
  Pop $GameDirField
  ${NSD_OnChange} $GameDirField GamePageEdited
  ${NSD_CreateBrowseButton} 77% 29u 23% 14u "Browse..."
  Pop $0
  ${NSD_OnClick} $0 GamePageBrowse
  ${NSD_CreateLabel} 0 50u 100% 36u ""
  Pop $GameDirNote
  ${NSD_SetFocus} $GameDirField
  nsDialogs::Show
FunctionEnd

; A note about the folder tells of the folder it was made for only.
Function GamePageEdited
  Pop $0
  ${NSD_SetText} $GameDirNote ""
FunctionEnd

Function GamePageBrowse
  ${NSD_GetText} $GameDirField $0
  nsDialogs::SelectFolderDialog "Choose the game's folder" "$0"
  Pop $0
  ${If} $0 != error
    ${NSD_SetText} $GameDirField $0
  ${EndIf}
FunctionEnd

Function GamePageLeave
  ${NSD_GetText} $GameDirField $1
  ${If} $1 == ""
    ${NSD_SetText} $GameDirNote "Choose the game's folder first."
    Abort
  ${EndIf}
  Call FindMissingSave
  ${If} $0 != ""
    ${NSD_SetText} $GameDirNote "This folder is not the game's: it holds no $0. The game's \
folder holds its saves, save1.gam to save10.gam."
    Abort
  ${EndIf}
  StrCpy $GameDir $1
FunctionEnd

Section "Quorvane"
  SetOutPath "$INSTDIR"
  File "${FILES}\quorvane.exe"
  File "${FILES}\quorvane-cli.exe"
  File "${FILES}\tech.txt"
  File "${FILES}\techfields.txt"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ${If} $GameDir != ""
    CreateShortcut "$SMPROGRAMS\Quorvane.lnk" "$INSTDIR\quorvane.exe" '--game-dir "$GameDir"' \
      "$INSTDIR\quorvane.exe" 0 SW_SHOWNORMAL "" "Set the research state and cash of the players in a saved game"
  ${Else}
    CreateShortcut "$SMPROGRAMS\Quorvane.lnk" "$INSTDIR\quorvane.exe" "--choose-game" \
      "$INSTDIR\quorvane.exe" 0 SW_SHOWNORMAL "" "Set the research state and cash of the players in a saved game"
  ${EndIf}

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quorvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Quorvane developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes what the installer put there and nothing else: a file of the user's own in the
; installation folder keeps the folder.
Section "Uninstall"
  Delete "$SMPROGRAMS\Quorvane.lnk"
  Delete "$INSTDIR\quorvane.exe"
  Delete "$INSTDIR\quorvane-cli.exe"
  Delete "$INSTDIR\tech.txt"
  Delete "$INSTDIR\techfields.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
