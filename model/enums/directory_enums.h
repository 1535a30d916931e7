/*
 * Declares eight enumerations, each an empty item struct on sEnum2 paired with a CEnum2Tpl list.
 * Seven have an explicit mode constructor and OnCreateInit, and xDirectories has neither. Every
 * list has a global CxObjAutoAlloc holder declared extern.
 */
#pragma once
// Enumerations of the directories, trainings and the organisation card.
#include "framework/core/containers/cx_obj.h"
#include "framework/core/enums/enum2.h"

struct sPubType : sEnum2 {};

class xPubType : public CEnum2Tpl<sPubType> {
public:
    explicit xPubType(int mode = 1) : CEnum2Tpl<sPubType>(mode) {}
    void OnCreateInit();
};

struct sBookAUID : sEnum2 {};

class xBookAUID : public CEnum2Tpl<sBookAUID> {
public:
    // xBookAUID and xConsAndDir default to mode 2, the other five to mode 1.
    explicit xBookAUID(int mode = 2) : CEnum2Tpl<sBookAUID>(mode) {}
    void OnCreateInit();
};

struct sNodeType : sEnum2 {};

class xNodeType : public CEnum2Tpl<sNodeType> {
public:
    explicit xNodeType(int mode = 1) : CEnum2Tpl<sNodeType>(mode) {}
    void OnCreateInit();
};

struct sConsAndDir : sEnum2 {};

class xConsAndDir : public CEnum2Tpl<sConsAndDir> {
public:
    explicit xConsAndDir(int mode = 2) : CEnum2Tpl<sConsAndDir>(mode) {}
    void OnCreateInit();
};

struct sTrainingFor : sEnum2 {};

class xTrainingFor : public CEnum2Tpl<sTrainingFor> {
public:
    explicit xTrainingFor(int mode = 1) : CEnum2Tpl<sTrainingFor>(mode) {}
    void OnCreateInit();
};

struct sTrainingType : sEnum2 {};

class xTrainingType : public CEnum2Tpl<sTrainingType> {
public:
    explicit xTrainingType(int mode = 1) : CEnum2Tpl<sTrainingType>(mode) {}
    void OnCreateInit();
};

struct sOrgInfoFields : sEnum2 {};

class xOrgInfoFields : public CEnum2Tpl<sOrgInfoFields> {
public:
    explicit xOrgInfoFields(int mode = 1) : CEnum2Tpl<sOrgInfoFields>(mode) {}
    void OnCreateInit();
};

// A holder kept for a directory enumeration that has no items and that
// nothing creates.
struct sDirectories : sEnum2 {};
// Declaring no constructor or OnCreateInit, it has only what CEnum2Tpl provides.
class xDirectories : public CEnum2Tpl<sDirectories> {};

// These extern declarations need exactly one definition each elsewhere.
extern CxObjAutoAlloc<xPubType> g_pPubType;
extern CxObjAutoAlloc<xBookAUID> g_pBookAUID;
extern CxObjAutoAlloc<xNodeType> g_pNodeType;
extern CxObjAutoAlloc<xConsAndDir> g_pConsAndDir;
extern CxObjAutoAlloc<xTrainingFor> g_pTrainingFor;
extern CxObjAutoAlloc<xTrainingType> g_pTrainingType;
extern CxObjAutoAlloc<xOrgInfoFields> g_pOrgInfoFields;
extern CxObjAutoAlloc<xDirectories> g_pDirectories;
