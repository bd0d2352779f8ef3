; SPDX-License-Identifier: MIT
; The Windows installer, built by tools/release.sh with Debian's makensis:
;   makensis -DVERSION=V -DFILES=DIR -DOUTFILE=SETUP.exe quorvane.nsi
; DIR holds quorvane.exe, quorvane-cli.exe, tech.txt, techfields.txt, README.txt, LICENSE.txt
; and quorvane.ico.
; It installs for the user alone, without administrator rights, into
; %LOCALAPPDATA%\Programs\Quorvane (or where an earlier install lies); asks for the game's folder
; (one that holds at least one of save1.gam to save10.gam), offering the one given last time;
; makes the Start menu entry "Quorvane", which opens the window on that folder; and lists its
; uninstaller among the installed programs. Silent: /S, with /GAMEDIR=DIR for the game's folder
; (without it the folder given last time, else the entry asks for the folder at each start)
; and /D=DIR for the installation folder. An install over an earlier one replaces its files,
; entry and uninstaller, takes the game's folder from the earlier entry where an earlier build
; kept it only there, and leaves a name list that the player changed as it is (the lists it
; ships are kept in "shipped" below the installation folder too, to tell them apart).

; A 64-bit installer for 64-bit programs, in Unicode.
Target amd64-unicode
!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "StrFunc.nsh"
${StrStr}

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"
; What the installer keeps for the next install: the game's folder.
!define OWN_KEY "Software\Quorvane"
; The Start menu entry, whose arguments name the game's folder.
!define ENTRY "$SMPROGRAMS\Quorvane.lnk"
; Where the name lists as shipped lie, beside the ones the programs read.
!define SHIPPED "shipped"

Name "Quorvane"
OutFile "${OUTFILE}"
RequestExecutionLevel user
; The pages are laid out at the display's own scale, not drawn small and stretched.
ManifestDPIAware true
InstallDir "$LOCALAPPDATA\Programs\Quorvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
; The files' times are not stored: the installer is the same bytes whenever it is built.
SetDateSave off
BrandingText "Quorvane ${VERSION}"
; The same names as the programs' own version resources.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "CompanyName" "The Quorvane developers"
VIAddVersionKey /LANG=1033 "FileDescription" "Quorvane's setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "InternalName" "quorvane-${VERSION}-windows-x64-setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Quorvane developers"
VIAddVersionKey /LANG=1033 "OriginalFilename" "quorvane-${VERSION}-windows-x64-setup.exe"
VIAddVersionKey /LANG=1033 "ProductName" "Quorvane"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!define MUI_ICON "${FILES}\quorvane.ico"
!define MUI_UNICON "${FILES}\quorvane.ico"
!define MUI_ABORTWARNING

Var GameDir
Var GameDirField
Var GameDirNote
; The Start menu entry's arguments, which "Run Quorvane" starts the window with too.
Var EntryArguments

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
Page custom GamePageShow GamePageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "&Run Quorvane"
!define MUI_FINISHPAGE_RUN_FUNCTION RunQuorvane
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "&Show the README"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Sets $0 to "1" when the folder $1 holds a saved game, else to "": at least one of save1.gam
; to save10.gam, in any case (the file system finds a name in any case), as a file and not as a
; folder. The same rule as the program's own when it is asked for the game's folder.
Function HoldsASave
  StrCpy $0 ""
  ${For} $2 1 10
    ${If} ${FileExists} "$1\save$2.gam"
    ${AndIfNot} ${FileExists} "$1\save$2.gam\*.*"
      StrCpy $0 "1"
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

; Sets $GameDir to the folder the Start menu entry opens the window on (its arguments
; --game-dir "DIR", with "DIR\\" for a folder that ends in a backslash), or to "".
Function ReadGameDirFromEntry
  StrCpy $GameDir ""
  ${IfNot} ${FileExists} "${ENTRY}"
    Return
  ${EndIf}
  StrCpy $3 ""
  ; The entry's arguments, read through the system's IShellLinkW and its IPersistFile.
  System::Call "ole32::CoCreateInstance(g '{00021401-0000-0000-C000-000000000046}', p 0, i 1, \
g '{000214F9-0000-0000-C000-000000000046}', *p .r1) i .r0"
  ${If} $0 != 0
    Return
  ${EndIf}
  System::Call "$1->0(g '{0000010b-0000-0000-C000-000000000046}', *p .r2) i .r0"
  ${If} $0 == 0
    ; IPersistFile::Load, then IShellLinkW::GetArguments.
    System::Call "$2->5(w '${ENTRY}', i 0) i .r0"
    ${If} $0 == 0
      System::Call "$1->10(w .r3, i ${NSIS_MAX_STRLEN}) i .r0"
    ${EndIf}
    System::Call "$2->2()"
  ${EndIf}
  System::Call "$1->2()"
  StrCpy $0 $3 12
  StrCpy $1 $3 1 -1
  ${If} $0 != '--game-dir "'
  ${OrIf} $1 != '"'
    Return
  ${EndIf}
  StrCpy $3 $3 -1 12
  StrCpy $1 $3 2 -2
  ${If} $1 == "\\"
    StrCpy $3 $3 -1
  ${EndIf}
  StrCpy $GameDir $3
FunctionEnd

; Sets $0 to "1" when the files $1 and $2 hold the same bytes, else to "" (also when either
; cannot be read).
!macro DefineSameBytes PREFIX
Function ${PREFIX}SameBytes
  StrCpy $0 ""
  ClearErrors
  FileOpen $3 $1 r
  FileOpen $4 $2 r
  ${IfNot} ${Errors}
    FileSeek $3 0 END $5
    FileSeek $4 0 END $6
    ${If} $5 == $6
      FileSeek $3 0 SET
      FileSeek $4 0 SET
      StrCpy $0 "1"
      ${Do}
        ClearErrors
        FileReadByte $3 $5
        FileReadByte $4 $6
        ${If} ${Errors}
          ${ExitDo}
        ${EndIf}
        ${If} $5 != $6
          StrCpy $0 ""
          ${ExitDo}
        ${EndIf}
      ${Loop}
    ${EndIf}
  ${EndIf}
  FileClose $3
  FileClose $4
FunctionEnd
!macroend
!insertmacro DefineSameBytes ""
!insertmacro DefineSameBytes "un."

; Installs the name list NAME as shipped, and in the installation folder unless the list there
; is the player's: one that differs from the one an installer put there (kept in SHIPPED; an
; earlier build kept none, and shipped the lists this one ships).
!macro InstallNameList NAME
  StrCpy $0 ""
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    StrCpy $1 "$INSTDIR\${NAME}"
    StrCpy $2 "$INSTDIR\${SHIPPED}\${NAME}"
    ${IfNot} ${FileExists} $2
      SetOutPath "$PLUGINSDIR"
      File "${FILES}\${NAME}"
      StrCpy $2 "$PLUGINSDIR\${NAME}"
    ${EndIf}
    Call SameBytes
    ${If} $0 == ""
      DetailPrint "Kept your own $INSTDIR\${NAME}; the shipped one is in $INSTDIR\${SHIPPED}."
    ${EndIf}
  ${Else}
    StrCpy $0 "1"
  ${EndIf}
  SetOutPath "$INSTDIR\${SHIPPED}"
  File "${FILES}\${NAME}"
  ${If} $0 == "1"
    SetOutPath "$INSTDIR"
    File "${FILES}\${NAME}"
  ${EndIf}
!macroend

; Removes the name list NAME where it is still the one shipped.
!macro RemoveNameList NAME
  StrCpy $1 "$INSTDIR\${NAME}"
  StrCpy $2 "$INSTDIR\${SHIPPED}\${NAME}"
  Call un.SameBytes
  ${If} $0 == "1"
    Delete "$INSTDIR\${NAME}"
  ${EndIf}
  Delete "$INSTDIR\${SHIPPED}\${NAME}"
!macroend

Function .onInit
  Call ReadGameDirOption
  ${If} $GameDir != ""
    ${If} ${Silent}
      StrCpy $1 $GameDir
      Call HoldsASave
      ${If} $0 == ""
        ; Exit code 2: the folder given is not a game's.
        SetErrorLevel 2
        Quit
      ${EndIf}
    ${EndIf}
  ${Else}
    ReadRegStr $GameDir HKCU "${OWN_KEY}" "GameFolder"
    ; An earlier build kept the folder only in the entry's arguments.
    ${If} $GameDir == ""
      Call ReadGameDirFromEntry
    ${EndIf}
    ${If} $GameDir != ""
      StrCpy $1 $GameDir
      Call HoldsASave
      ; A folder given last time that holds no save any more is not offered.
      ${If} $0 == ""
        StrCpy $GameDir ""
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

Function RunQuorvane
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\quorvane.exe" $EntryArguments'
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
  ; Short of the page's right edge, which cuts off a border drawn on it at some scales.
  ${NSD_CreateBrowseButton} 77% 29u 22% 14u "Browse..."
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
  Call HoldsASave
  ${If} $0 == ""
    ${NSD_SetText} $GameDirNote "This folder holds no saved game (save1.gam to save10.gam). \
Choose the folder that holds the game's saves."
    Abort
  ${EndIf}
  StrCpy $GameDir $1
FunctionEnd

Section "Quorvane"
  InitPluginsDir
  SetOutPath "$INSTDIR"
  File "${FILES}\quorvane.exe"
  File "${FILES}\quorvane-cli.exe"
  !insertmacro InstallNameList "tech.txt"
  !insertmacro InstallNameList "techfields.txt"
  SetOutPath "$INSTDIR"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ${If} $GameDir != ""
    ; A folder that ends in a backslash ("C:\") takes a second one, so that the program does not
    ; read \" as a quote.
    StrCpy $0 $GameDir "" -1
    ${If} $0 == "\"
      StrCpy $EntryArguments '--game-dir "$GameDir\"'
    ${Else}
      StrCpy $EntryArguments '--game-dir "$GameDir"'
    ${EndIf}
    WriteRegStr HKCU "${OWN_KEY}" "GameFolder" "$GameDir"
  ${Else}
    StrCpy $EntryArguments "--choose-game"
    DeleteRegValue HKCU "${OWN_KEY}" "GameFolder"
  ${EndIf}
  CreateShortcut "${ENTRY}" "$INSTDIR\quorvane.exe" "$EntryArguments" \
    "$INSTDIR\quorvane.exe" 0 SW_SHOWNORMAL "" "Set the research state and cash of the players in a saved game"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quorvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Quorvane developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Readme" "$INSTDIR\README.txt"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\README.txt"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes what the installer put there and nothing else: a file of the user's own in the
; installation folder (a name list the player changed among them) keeps the folder. The
; window's own folder (the game's folder it was last given) and what the installer kept go too.
Section "Uninstall"
  Delete "${ENTRY}"
  Delete "$INSTDIR\quorvane.exe"
  Delete "$INSTDIR\quorvane-cli.exe"
  !insertmacro RemoveNameList "tech.txt"
  !insertmacro RemoveNameList "techfields.txt"
  RMDir "$INSTDIR\${SHIPPED}"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir /r "$APPDATA\Quorvane"
  DeleteRegKey HKCU "${OWN_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
