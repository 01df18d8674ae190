; The Windows setup program, made by scripts/package-windows with makensis:
;   makensis -DVERSION=X.Y.Z -DSOURCE=FOLDER -DFILES=FILES.nsh -DICON=pellugo.ico
;            -DSIZE_KB=N -DOUTFILE=SETUP.exe Setup.nsi
; SOURCE is the folder the zip holds; FILES.nsh, written from that folder,
; defines the macros InstallFiles, UninstallFiles and UninstallFolders, so
; that the uninstaller removes each file that was installed, one by one, and
; the folders it made when they are empty, and nothing else, and
; CheckProgramFiles, which looks whether any of the programs and libraries
; in $INSTDIR is in use. ICON is the programs' icon, SIZE_KB what the folder
; holds in KiB, shown by the installed programs' entry.
;
; It installs for the current user without administrator rights, by default
; into %LOCALAPPDATA%\Programs\Pellugo, and again into the folder it was
; installed in last. Silent: /S, and /D=FOLDER (last, without quotes) for
; another folder; the uninstaller takes /S too.

!ifndef VERSION | SOURCE | FILES | ICON | SIZE_KB | OUTFILE
  !error "VERSION, SOURCE, FILES, ICON, SIZE_KB and OUTFILE are set by scripts/package-windows"
!endif

Unicode true
; The editor is a 64-bit program; so is its setup.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "Pellugo"
!define PUBLISHER "The Pellugo developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellugo"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\Pellugo.lnk"
; The second Start-menu entry, the editor on dll.xml, named in the setup's
; language; the uninstaller removes either name.
!define DLL_SHORTCUT_ENGLISH "$SMPROGRAMS\Pellugo for dll.xml.lnk"
!define DLL_SHORTCUT_GERMAN "$SMPROGRAMS\Pellugo für dll.xml.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Pellugo"
; An upgrade goes where the last installation is, unless /D says otherwise.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
; A file that cannot be written stops the setup with an error instead of
; being skipped; a running Pellugo is asked to close before that.
AllowSkipFiles off
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Pellugo setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}. Released under the MIT licence."

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "${FILES}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE.txt"
; Install asks a running Pellugo in the chosen folder to close first.
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE WaitUntilPellugoCloses
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\pellugo.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first is the default; Windows' own language picks German.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

LangString DllShortcutName ${LANG_ENGLISH} "${DLL_SHORTCUT_ENGLISH}"
LangString DllShortcutName ${LANG_GERMAN} "${DLL_SHORTCUT_GERMAN}"
LangString DllShortcutDescription ${LANG_ENGLISH} "Edits the simulator's dll.xml"
LangString DllShortcutDescription ${LANG_GERMAN} "Bearbeitet die dll.xml des Simulators"
LangString PellugoRuns ${LANG_ENGLISH} "Pellugo is running from $INSTDIR.$\r$\n$\r$\nClose Pellugo (the editor and pellugo-cli), then choose Retry."
LangString PellugoRuns ${LANG_GERMAN} "Pellugo läuft aus $INSTDIR.$\r$\n$\r$\nSchließen Sie Pellugo (den Editor und pellugo-cli) und wählen Sie dann Wiederholen."
LangString UninstallFailed ${LANG_ENGLISH} "Some of Pellugo's files could not be removed from $INSTDIR (is Pellugo still running?). Close Pellugo and uninstall again."
LangString UninstallFailed ${LANG_GERMAN} "Einige Dateien von Pellugo konnten nicht aus $INSTDIR entfernt werden (läuft Pellugo noch?). Schließen Sie Pellugo und deinstallieren Sie erneut."

; Whether a file of Pellugo's in $INSTDIR is in use (Windows keeps a running
; program's file and its libraries from being written): sets $R0 to 1 if so,
; to 0 if not.
!macro CheckFileInUse FILE
  ${If} ${FileExists} "${FILE}"
    ClearErrors
    FileOpen $R1 "${FILE}" a
    ${If} ${Errors}
      StrCpy $R0 1
    ${Else}
      FileClose $R1
    ${EndIf}
  ${EndIf}
!macroend

; Until no file of Pellugo's in $INSTDIR is in use, asks the user to close
; Pellugo, Retry or Cancel; sets $R0 to 1 on Cancel (silently: at once).
!macro WaitUntilPellugoCloses
  ${Do}
    StrCpy $R0 0
    !insertmacro CheckProgramFiles
    ${If} $R0 == 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(PellugoRuns)" /SD IDCANCEL IDRETRY retry
    ${Break}
    retry:
  ${Loop}
!macroend

; Leaving the folder page: stays on it when the user cancels.
Function WaitUntilPellugoCloses
  !insertmacro WaitUntilPellugoCloses
  ${If} $R0 == 1
    Abort
  ${EndIf}
FunctionEnd

Section "Pellugo"
  SetShellVarContext current
  ; Again, for a silent setup, and before any file is written.
  !insertmacro WaitUntilPellugoCloses
  ${If} $R0 == 1
    SetErrorLevel 2
    Abort
  ${EndIf}
  !insertmacro InstallFiles
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\pellugo.exe" "" "$INSTDIR\pellugo.exe" 0
  Delete "${DLL_SHORTCUT_ENGLISH}"
  Delete "${DLL_SHORTCUT_GERMAN}"
  CreateShortcut "$(DllShortcutName)" "$INSTDIR\pellugo.exe" "-d" "$INSTDIR\pellugo.exe" 0 \
      SW_SHOWNORMAL "" "$(DllShortcutDescription)"

  ; The entry in the current user's installed programs.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pellugo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Removes the files the setup put there, each by name, then the folders it
; made when they are empty: lists and backups kept in the folder, and
; anything else put there, stay with their folder.
Section "Uninstall"
  SetShellVarContext current
  ; The menu entry and the installed programs' entry belong to this folder's
  ; installation only: another folder may have been installed since. Short
  ; full names compare one folder reached by different spellings.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  GetFullPathName /SHORT $1 "$0"
  GetFullPathName /SHORT $2 "$INSTDIR"
  ; Nothing is removed while Pellugo runs from this folder.
  !insertmacro WaitUntilPellugoCloses
  ${If} $R0 == 1
    SetErrorLevel 2
    Abort
  ${EndIf}
  ClearErrors
  !insertmacro UninstallFiles
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "$(UninstallFailed)" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  !insertmacro UninstallFolders
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  ${If} $1 != ""
  ${AndIf} $1 == $2
    Delete "${SHORTCUT}"
    Delete "${DLL_SHORTCUT_ENGLISH}"
    Delete "${DLL_SHORTCUT_GERMAN}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
