; The Windows installer of Nahtstein, made by cmake/windows_installer.cmake:
;   makensis -DVERSION=1.7d -DVERSION_NUMBERS=1.7.0.0 -DBITS=64 -DFILES=files.nsh
;            -DICON=nahtstein.ico -DOUTFILE=setup.exe installer.nsi
;
; It installs for the current user without administrator rights (into
; %LOCALAPPDATA%\Programs\Nahtstein) or, when chosen, for all users (Program Files, with
; elevation). Command line for administrators:
;   /S                 silent
;   /AllUsers          for all users (needs an elevated prompt when silent); /CurrentUser
;   /KeinStartmenue    no Start-menu entries
;   /KeinOeffnenMit    no "Mit Nahtstein öffnen" for .anl files
;   /Suchpfad          the program folder on the PATH
;   /D=FOLDER          the program folder (last, without quotes)
; Installing over an earlier version keeps its folder and its choices; the earlier version's
; uninstaller removes its own files first. The program's settings are never touched.
Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "x64.nsh"
!include "Sections.nsh"
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nahtstein"
!define SYSTEM_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define PROGID "Nahtstein.Anlage"
; Longest PATH value this installer edits: its strings hold NSIS_MAX_STRLEN characters, and a
; longer value read into one would come back cut.
!define PATH_LIMIT 1000

Name "Nahtstein"
BrandingText "Nahtstein ${VERSION}"
OutFile "${OUTFILE}"
InstallDir ""
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"

Var AllUsers        ; 1: for all users
Var ModeAllButton
Var EarlierDir      ; the folder of an earlier installation of this kind, or ""

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\nahtstein-gui.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Nahtstein starten"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\handbuch\handbuch.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Handbuch öffnen"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "Nahtstein"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "Nahtstein"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "Nahtstein ${VERSION} einrichten (${BITS} Bit)"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "© Nahtstein"

; --- The PATH value, read and written whole --------------------------------------------

; The length in characters of the PATH value of this installation's kind (all users or the
; current user) into $R9; -1 when there is none.
!macro PathLengthFunction un
Function ${un}PathLength
  ${If} $AllUsers == 1
    StrCpy $R8 0x80000002
    StrCpy $R7 "${SYSTEM_ENVIRONMENT}"
  ${Else}
    StrCpy $R8 0x80000001
    StrCpy $R7 "Environment"
  ${EndIf}
  ; RRF_RT_ANY | RRF_NOEXPAND: the size of the value as stored.
  System::Call 'advapi32::RegGetValueW(p $R8, w R7, w "Path", i 0x1000ffff, p 0, p 0, *i 0 R9) i .R8'
  ${If} $R8 != 0
    StrCpy $R9 -1
  ${Else}
    IntOp $R9 $R9 / 2
  ${EndIf}
FunctionEnd
!macroend
!insertmacro PathLengthFunction ""
!insertmacro PathLengthFunction "un."

; The PATH value $R0 without the entries that name the folder $R1 (letter case ignored, with
; or without a closing backslash) into $R2, and how many there were into $R3.
!macro PathWithoutFunction un
Function ${un}PathWithout
  StrCpy $R2 ""
  StrCpy $R3 0
  StrCpy $R4 $R0
  StrCpy $R6 0    ; entries kept
  ${DoUntil} $R4 == ""
    StrCpy $R5 0
    ${Do}
      StrCpy $R7 $R4 1 $R5
      ${If} $R7 == ""
      ${OrIf} $R7 == ";"
        ${ExitDo}
      ${EndIf}
      IntOp $R5 $R5 + 1
    ${Loop}
    StrCpy $R7 $R4 $R5
    IntOp $R5 $R5 + 1
    StrCpy $R4 $R4 "" $R5
    ${If} $R7 == $R1
    ${OrIf} $R7 == "$R1\"
      IntOp $R3 $R3 + 1
    ${Else}
      ${If} $R6 > 0
        StrCpy $R2 "$R2;"
      ${EndIf}
      StrCpy $R2 "$R2$R7"
      IntOp $R6 $R6 + 1
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend
!insertmacro PathWithoutFunction ""
!insertmacro PathWithoutFunction "un."

!macro ReadPath un
  ${If} $AllUsers == 1
    ReadRegStr $R0 HKLM "${SYSTEM_ENVIRONMENT}" "Path"
  ${Else}
    ReadRegStr $R0 HKCU "Environment" "Path"
  ${EndIf}
!macroend

!macro WritePath
  ${If} $AllUsers == 1
    WriteRegExpandStr HKLM "${SYSTEM_ENVIRONMENT}" "Path" $R2
  ${ElseIf} $R2 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $R2
  ${EndIf}
  ; Programs started from now on see the new value.
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
!macroend

; --- Installing for the current user or for all users ------------------------------------

!macro UseMode un
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

; 1 in $R0 when this process has administrator rights.
!macro IsAdmin
  UserInfo::GetAccountType
  Pop $R0
  ${If} $R0 == "Admin"
    StrCpy $R0 1
  ${Else}
    StrCpy $R0 0
  ${EndIf}
!macroend

; --- What is installed ---------------------------------------------------------------

Section "Nahtstein (Programm, Befehlszeile, Handbuch, Demo)" SecProgram
  SectionIn RO
  ; An earlier version removes its own files, entries and PATH entry first (run in place, its
  ; uninstaller stays behind and goes here).
  ${If} $EarlierDir != ""
  ${AndIf} ${FileExists} "$EarlierDir\uninstall.exe"
    ExecWait '"$EarlierDir\uninstall.exe" /S _?=$EarlierDir'
    Delete "$EarlierDir\uninstall.exe"
    RMDir "$EarlierDir"
  ${EndIf}
  !insertmacro NahtsteinInstallFiles
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Nahtstein"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Nahtstein"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nahtstein-gui.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\handbuch\handbuch.html"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $R0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "Startmenue" 0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "OeffnenMit" 0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "Suchpfad" 0
SectionEnd

Section "Einträge im Startmenü" SecStartMenu
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Nahtstein.lnk" "$INSTDIR\nahtstein-gui.exe" "" "$INSTDIR\nahtstein-gui.exe" 0 \
    SW_SHOWNORMAL "" "Anlagen des UBEK-Simulators bearbeiten"
  CreateShortcut "$SMPROGRAMS\Nahtstein-Handbuch.lnk" "$INSTDIR\handbuch\handbuch.html" "" \
    "$INSTDIR\nahtstein-gui.exe" 0 SW_SHOWNORMAL "" "Das Handbuch von Nahtstein"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "Startmenue" 1
SectionEnd

; An entry in "Öffnen mit" and in the context menu of .anl files; UBEK's own association
; (the default program of .anl) stays as it is.
Section "„Mit Nahtstein öffnen“ für .anl-Dateien" SecOpenWith
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "UBEK-Anlage"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\nahtstein-gui.exe",0'
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\nahtstein-gui.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.anl\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\nahtstein-gui.exe" "FriendlyAppName" "Nahtstein"
  WriteRegStr SHCTX "Software\Classes\Applications\nahtstein-gui.exe\SupportedTypes" ".anl" ""
  WriteRegStr SHCTX "Software\Classes\Applications\nahtstein-gui.exe\shell\open\command" "" \
    '"$INSTDIR\nahtstein-gui.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.anl\shell\Nahtstein" "" "Mit Nahtstein öffnen"
  WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.anl\shell\Nahtstein" "Icon" '"$INSTDIR\nahtstein-gui.exe",0'
  WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.anl\shell\Nahtstein\command" "" \
    '"$INSTDIR\nahtstein-gui.exe" "%1"'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "OeffnenMit" 1
  ; Explorer shows the new entry without a new login.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section /o "Programmordner im Suchpfad (PATH)" SecPath
  Call PathLength
  ${If} $R9 > ${PATH_LIMIT}
    MessageBox MB_ICONEXCLAMATION|MB_OK "Der Suchpfad (PATH) ist zu lang, um ihn sicher zu ändern; Nahtstein wurde nicht eingetragen. Der Programmordner ist $INSTDIR." /SD IDOK
    Return
  ${EndIf}
  !insertmacro ReadPath ""
  StrCpy $R1 $INSTDIR
  Call PathWithout
  ${If} $R3 > 0
    Return  ; already there, put there by someone else
  ${EndIf}
  ${If} $R0 == ""
    StrCpy $R2 $INSTDIR
  ${Else}
    StrCpy $R2 "$R0;$INSTDIR"
  ${EndIf}
  !insertmacro WritePath
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "Suchpfad" 1
SectionEnd

; Sets the defaults from an earlier installation of this kind: its folder (unless /D gave
; one) and its choices.
Function UseEarlierInstallation
  StrCpy $EarlierDir ""
  ClearErrors
  ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} ${Errors}
  ${OrIf} $R0 == ""
    Return
  ${EndIf}
  StrCpy $EarlierDir $R0
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR $R0
  ${EndIf}
  ReadRegDWORD $R1 SHCTX "${UNINSTALL_KEY}" "Startmenue"
  ${If} $R1 == 0
    !insertmacro UnselectSection ${SecStartMenu}
  ${EndIf}
  ReadRegDWORD $R1 SHCTX "${UNINSTALL_KEY}" "OeffnenMit"
  ${If} $R1 == 0
    !insertmacro UnselectSection ${SecOpenWith}
  ${EndIf}
  ReadRegDWORD $R1 SHCTX "${UNINSTALL_KEY}" "Suchpfad"
  ${If} $R1 == 1
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
FunctionEnd

Function DefaultFolder
  ${If} $INSTDIR != ""
    Return
  ${EndIf}
  ${If} $AllUsers == 1
    !if ${BITS} == 64
      StrCpy $INSTDIR "$PROGRAMFILES64\Nahtstein"
    !else
      StrCpy $INSTDIR "$PROGRAMFILES\Nahtstein"
    !endif
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Nahtstein"
  ${EndIf}
FunctionEnd

Function ModePage
  ; Started elevated for all users (see ModePageLeave): the choice is made.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Installationsart" "Für wen soll Nahtstein installiert werden?"
  nsDialogs::Create 1018
  Pop $R0
  ${NSD_CreateRadioButton} 0 10u 100% 12u "Nur für mich (ohne Administratorrechte, empfohlen)"
  Pop $R1
  ${NSD_CreateRadioButton} 0 30u 100% 12u "Für alle Benutzer dieses Computers (mit Administratorrechten)"
  Pop $ModeAllButton
  ${NSD_CreateLabel} 12u 46u 95% 24u "Windows fragt dann nach den Administratorrechten, und das Setup beginnt noch einmal für alle Benutzer."
  Pop $R2
  ${If} $AllUsers == 1
    ${NSD_Check} $ModeAllButton
  ${Else}
    ${NSD_Check} $R1
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAllButton $R0
  ${If} $R0 <> ${BST_CHECKED}
    Return
  ${EndIf}
  !insertmacro IsAdmin
  ${If} $R0 == 1
    StrCpy $AllUsers 1
    !insertmacro UseMode ""
    StrCpy $INSTDIR ""
    Call UseEarlierInstallation
    Call DefaultFolder
    Return
  ${EndIf}
  ; The same setup once more, elevated, for all users; this one ends.
  ClearErrors
  ExecShell "runas" "$EXEPATH" "/AllUsers"
  ${If} ${Errors}
    MessageBox MB_ICONEXCLAMATION|MB_OK "Ohne Administratorrechte kann Nahtstein nur für Sie installiert werden."
    Abort
  ${EndIf}
  Quit
FunctionEnd

Function .onInit
  !if ${BITS} == 64
    ${IfNot} ${RunningX64}
      MessageBox MB_ICONSTOP|MB_OK "Dieses Setup ist für 64-Bit-Windows. Bitte das Setup für 32 Bit verwenden." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    SetRegView 64
  !endif
  ${GetParameters} $R0
  StrCpy $AllUsers 0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    !insertmacro IsAdmin
    ${If} $R0 != 1
      MessageBox MB_ICONSTOP|MB_OK "Für alle Benutzer kann Nahtstein nur mit Administratorrechten installiert werden." /SD IDOK
      SetErrorLevel 5
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
  ${EndIf}
  !insertmacro UseMode ""
  Call UseEarlierInstallation
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/KeinStartmenue" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecStartMenu}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/KeinOeffnenMit" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecOpenWith}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/Suchpfad" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
  Call DefaultFolder
FunctionEnd

; --- Uninstalling --------------------------------------------------------------------

Function un.onInit
  !if ${BITS} == 64
    SetRegView 64
  !endif
  ; The kind of installation: whose uninstall entry names this folder.
  StrCpy $AllUsers 1
  ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == $INSTDIR
    StrCpy $AllUsers 0
  ${Else}
    !insertmacro IsAdmin
    ${If} $R0 != 1
      MessageBox MB_ICONSTOP|MB_OK "Nahtstein wurde für alle Benutzer installiert und kann nur mit Administratorrechten entfernt werden." /SD IDOK
      SetErrorLevel 5
      Quit
    ${EndIf}
  ${EndIf}
  !insertmacro UseMode "un."
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $R0 SHCTX "${UNINSTALL_KEY}" "Suchpfad"
  ${If} $R0 == 1
    Call un.PathLength
    ${If} $R9 > ${PATH_LIMIT}
      MessageBox MB_ICONEXCLAMATION|MB_OK "Der Suchpfad (PATH) ist zu lang, um ihn sicher zu ändern. Bitte $INSTDIR von Hand daraus entfernen." /SD IDOK
    ${ElseIf} $R9 >= 0
      !insertmacro ReadPath "un."
      StrCpy $R1 $INSTDIR
      Call un.PathWithout
      ${If} $R3 > 0
        !insertmacro WritePath
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ReadRegDWORD $R0 SHCTX "${UNINSTALL_KEY}" "OeffnenMit"
  ${If} $R0 == 1
    DeleteRegKey SHCTX "Software\Classes\${PROGID}"
    DeleteRegValue SHCTX "Software\Classes\.anl\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.anl\OpenWithProgids"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.anl"
    DeleteRegKey SHCTX "Software\Classes\Applications\nahtstein-gui.exe"
    DeleteRegKey /ifempty SHCTX "Software\Classes\Applications"
    DeleteRegKey SHCTX "Software\Classes\SystemFileAssociations\.anl\shell\Nahtstein"
    DeleteRegKey /ifempty SHCTX "Software\Classes\SystemFileAssociations\.anl\shell"
    DeleteRegKey /ifempty SHCTX "Software\Classes\SystemFileAssociations\.anl"
    DeleteRegKey /ifempty SHCTX "Software\Classes\SystemFileAssociations"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  ${EndIf}

  Delete "$SMPROGRAMS\Nahtstein.lnk"
  Delete "$SMPROGRAMS\Nahtstein-Handbuch.lnk"

  ; Only what was installed; files the user put into the folder stay, and so does the folder.
  !insertmacro NahtsteinRemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The parents this installation may have been the first to make go too when nothing else
  ; is in them.
  ${If} $AllUsers == 0
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
