; Lumo's setup program, made by scripts/package-windows.sh with makensis:
;   makensis -DVERSION=V -DSTAGE=FOLDER -DOUTFILE=SETUP.exe lumo.nsi
; It installs the staged folder (lumo.exe, lumo-tool.exe, ffmpeg.exe,
; fdkaac.exe, the licences) into Program Files\Lumo, a Start-menu entry,
; Lumo under "Open with" for the song types it plays or converts, and an
; uninstaller that takes all of it away again. /S installs silently.
; Settings: Lumo keeps them beside the program when that folder is
; writable, else in %APPDATA%\Lumo (the program decides, at each start).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "Lumo"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lumo"
BrandingText "Lumo ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Lumo"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Lumo setup"
VIAddVersionKey "LegalCopyright" "The Lumo developers"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumo"
!define PROG_ID "Lumo.AudioFile"
!define APP_KEY "Software\Classes\Applications\lumo.exe"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The types under "Open with": M4A and every type the open dialog takes
; as "Encoded" (converted on opening), but the catch-all .dat.
!macro ForEachSongType MACRO
  !insertmacro ${MACRO} m4a
  !insertmacro ${MACRO} wav
  !insertmacro ${MACRO} ape
  !insertmacro ${MACRO} apl
  !insertmacro ${MACRO} cue
  !insertmacro ${MACRO} 3gp
  !insertmacro ${MACRO} ac3
  !insertmacro ${MACRO} aac
  !insertmacro ${MACRO} mp3
  !insertmacro ${MACRO} mp4
  !insertmacro ${MACRO} mpg
  !insertmacro ${MACRO} avi
  !insertmacro ${MACRO} ogg
  !insertmacro ${MACRO} flv
  !insertmacro ${MACRO} voc
  !insertmacro ${MACRO} snd
  !insertmacro ${MACRO} mpc
  !insertmacro ${MACRO} mov
  !insertmacro ${MACRO} aiff
  !insertmacro ${MACRO} flac
  !insertmacro ${MACRO} vob
  !insertmacro ${MACRO} au
  !insertmacro ${MACRO} amr
  !insertmacro ${MACRO} rmvb
  !insertmacro ${MACRO} ram
  !insertmacro ${MACRO} rm
  !insertmacro ${MACRO} ra
  !insertmacro ${MACRO} asf
  !insertmacro ${MACRO} wma
  !insertmacro ${MACRO} wmv
  !insertmacro ${MACRO} cda
!macroend

!macro OfferType EXT
  WriteRegStr HKLM "Software\Classes\.${EXT}\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".${EXT}" ""
!macroend

!macro WithdrawType EXT
  DeleteRegValue HKLM "Software\Classes\.${EXT}\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\.${EXT}"
!macroend

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Lumo"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Lumo"
  CreateShortcut "$SMPROGRAMS\Lumo\Lumo.lnk" "$INSTDIR\lumo.exe"
  CreateShortcut "$SMPROGRAMS\Lumo\Uninstall Lumo.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\Classes\${PROG_ID}" "" "Lumo song"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}\DefaultIcon" "" "$INSTDIR\lumo.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\lumo.exe" "%1"'
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "Lumo"
  WriteRegStr HKLM "${APP_KEY}\DefaultIcon" "" "$INSTDIR\lumo.exe,0"
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\lumo.exe" "%1"'
  !insertmacro ForEachSongType OfferType

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Lumo developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumo.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; The program's folder, with the settings and lyrics kept beside it.
  RMDir /r "$INSTDIR"
  Delete "$SMPROGRAMS\Lumo\Lumo.lnk"
  Delete "$SMPROGRAMS\Lumo\Uninstall Lumo.lnk"
  RMDir "$SMPROGRAMS\Lumo"
  !insertmacro ForEachSongType WithdrawType
  DeleteRegKey HKLM "Software\Classes\${PROG_ID}"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
