# Run by cmake --install: the manual pages and the guide as the installation has them. The pages
# are written for the usual prefix /usr/local, and the guide links to files of the source tree;
# the installed copies name the prefix actually installed to, link the default data where it was
# installed, and keep as plain text the links to what is not installed (the tools' sources).
#
# Set by the caller: DUSTMARROW_SOURCE (the source tree), DUSTMARROW_WORK (a scratch directory of
# the build tree), DUSTMARROW_MANDIR, DUSTMARROW_DOCDIR and DUSTMARROW_DATADIR (as
# GNUInstallDirs gives them). CMAKE_INSTALL_PREFIX is the prefix of this installation.

function(dustmarrow_installed_path variable directory)
  if(IS_ABSOLUTE "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${directory}" PARENT_SCOPE)
  endif()
endfunction()

dustmarrow_installed_path(man_dir "${DUSTMARROW_MANDIR}/man6")
dustmarrow_installed_path(doc_dir "${DUSTMARROW_DOCDIR}")
dustmarrow_installed_path(data_dir "${DUSTMARROW_DATADIR}/dustmarrow")
file(MAKE_DIRECTORY "${DUSTMARROW_WORK}")

set(pages "")
foreach(page dustmarrow.6 dustmaint.6 dustguns.6)
  file(READ "${DUSTMARROW_SOURCE}/man/${page}" text)
  # Both the programs' and the data's places follow from the prefix.
  string(REPLACE "/usr/local/share/dustmarrow" "${data_dir}" text "${text}")
  string(REPLACE "/usr/local/share/doc/dustmarrow" "${doc_dir}" text "${text}")
  string(REPLACE "/usr/local" "${CMAKE_INSTALL_PREFIX}" text "${text}")
  file(WRITE "${DUSTMARROW_WORK}/${page}" "${text}")
  list(APPEND pages "${DUSTMARROW_WORK}/${page}")
endforeach()
file(INSTALL ${pages} DESTINATION "${man_dir}")

file(READ "${DUSTMARROW_SOURCE}/README.md" text)
file(RELATIVE_PATH data_from_doc "${doc_dir}" "${data_dir}")
string(REGEX REPLACE "\\[data/([^]]*)\\]\\(data/" "[\\1](${data_from_doc}/" text "${text}")
# A link into a directory that is not installed keeps its words and loses its target.
string(REGEX REPLACE "\\[([^]]*)\\]\\((tools|tests|bench|common|platform|door|game|maint|man)/[^)]*\\)"
       "\\1" text "${text}")
file(WRITE "${DUSTMARROW_WORK}/README.md" "${text}")
file(INSTALL "${DUSTMARROW_WORK}/README.md" DESTINATION "${doc_dir}")
